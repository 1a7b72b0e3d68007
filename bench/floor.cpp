// The floor for start-up time and memory: the least a program does to show a window (built as a
// Winelib program and, in the Windows build, as a PE).
// A borderless white window of the main window's size, centred, with nothing in it; it ends when
// the window is destroyed.
//
// `floor.exe comctl32` only loads the common controls library (and registers its classes) before
// showing the empty window: the share of the start-up that any window with a progress bar pays.
// `floor.exe controls` shows the main window's content made with plain Win32 calls instead: the
// same child controls (check boxes, buttons, the common-controls progress bar, unthemed) and the
// same Tahoma texts, without the class-library layer, the layout or the banner. What the program
// costs beyond this is the cost of its own code. It shows its window as the program does: focused
// and painted before the X server maps it (a layered window until then), so that both figures end
// at a window that appears with its content.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

namespace {

bool g_controls = false;
bool g_comctl32 = false;
HFONT g_fonts[3];  // Tahoma -12 regular, -12 bold, -13 bold: live as long as the process

struct Text {
    int x, y;
    const wchar_t* text;
    int font;
    COLORREF colour;
};
constexpr Text kTexts[] = {
    {208, 24, L"1.1a", 0, RGB(192, 192, 192)}, {264, 24, L"About...", 1, RGB(0, 0, 255)},
    {16, 192, L"Status: Stopped.", 0, 0},      {16, 56, L"Op\u00e7\u00f5es", 2, 0},
};

void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (g_controls) {
        SetBkMode(dc, TRANSPARENT);
        for (const Text& t : kTexts) {
            HGDIOBJ old = SelectObject(dc, g_fonts[t.font]);
            SetTextColor(dc, t.colour);
            TextOutW(dc, t.x, t.y, t.text, lstrlenW(t.text));
            SelectObject(dc, old);
        }
    }
    EndPaint(window, &ps);
}

constexpr UINT_PTR kPlainAgainTimer = 1;

// The program's way of showing a window that is not on the screen yet: a layered window appears
// only once its attributes are set, so it is focused and painted before that; a plain window
// again a quarter second later.
void ShowPainted(HWND window, int show)
{
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    ShowWindow(window, show);
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    SetTimer(window, kPlainAgainTimer, 250, nullptr);
}

void EndLayered(HWND window)
{
    KillTimer(window, kPlainAgainTimer);
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_TIMER:
        if (wParam == kPlainAgainTimer) EndLayered(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

template <class Function>
Function Export(HMODULE module, const char* name)
{
    FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(proc));
}

// comctl32 and uxtheme are loaded only in these modes, so the plain floor does not pay for them.
void LoadCommonControls()
{
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    if (auto init = Export<InitFn>(LoadLibraryW(L"comctl32.dll"), "InitCommonControlsEx")) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        init(&icc);
    }
}

void AddControls(HWND parent, HINSTANCE instance)
{
    using ThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    auto theme = Export<ThemeFn>(LoadLibraryW(L"uxtheme.dll"), "SetWindowTheme");
    const int weights[3] = {FW_NORMAL, FW_BOLD, FW_BOLD};
    const int heights[3] = {-12, -12, -13};
    for (int i = 0; i < 3; ++i)
        g_fonts[i] = CreateFontW(heights[i], 0, 0, 0, weights[i], 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Tahoma");

    struct Child {
        const wchar_t* cls;
        const wchar_t* text;
        DWORD style;
        int x, y, w, h;
    };
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    const Child children[] = {
        {L"msctls_progress32", L"", 0, 16, 208, 377, 17},
        {L"BUTTON", L"Optimize...", WS_TABSTOP, 192, 232, 97, 25},
        {L"BUTTON", L"Backup...", WS_TABSTOP, 296, 232, 99, 25},
        {L"BUTTON", L"Optimize boot files.", check, 24, 160, 185, 17},
        {L"BUTTON", L"Optimize cache.", check, 24, 136, 225, 17},
        {L"BUTTON", L"Clean Prefetch.", check, 24, 112, 185, 17},
        {L"BUTTON", L"Defrag the boot files.", check, 24, 88, 225, 17},
    };
    for (const Child& c : children) {
        HWND child = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.w, c.h, parent,
                                     nullptr, instance, nullptr);
        if (!child) continue;
        if (theme) theme(child, L"", L"");
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_fonts[0]), FALSE);
        if (c.style & BS_AUTOCHECKBOX) SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    g_controls = commandLine && std::strstr(commandLine, "controls");
    g_comctl32 = commandLine && std::strstr(commandLine, "comctl32");
    if (g_controls || g_comctl32) LoadCommonControls();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"ZelbrikFloor";
    if (!RegisterClassW(&windowClass)) return 1;

    const int width = 408, height = 273;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Destroyed by DefWindowProc on WM_CLOSE; the loop ends with it.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Zelbrik floor", WS_POPUP, left, top,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (g_controls) {
        AddControls(window, instance);
        ShowPainted(window, show);
    } else {
        ShowWindow(window, show);
        UpdateWindow(window);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
