#include "platform/classlib/MessageBoxFit.h"
#include "platform/classlib/EventGuard.h"

#include <algorithm>
#include <vector>
#include "platform/system/Handles.h"
#include "platform/system/ProgramIcon.h"
#include "platform/system/Text.h"
#include "platform/system/TextExtent.h"

namespace {

bool IsClass(HWND h, const wchar_t* cls)
{
    wchar_t name[32];
    return GetClassNameW(h, name, 32) && lstrcmpiW(name, cls) == 0;
}

RECT RectIn(HWND parent, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

WideText TextOf(HWND h)
{
    const int n = GetWindowTextLengthW(h);
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    const int got = GetWindowTextW(h, Wide(text), n + 1);
    text.resize(static_cast<std::size_t>(std::max(0, got)));
    return WideText(std::move(text));
}

// What the caption needs: its text in the caption font, the icon before it and three buttons
// after it (what window managers commonly put there), and room for two more buttons' width: a
// window manager draws the caption in its own font, which may well be wider.
int CaptionWidth(HWND box)
{
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return 0;
    UniqueFont font(CreateFontIndirectW(&ncm.lfCaptionFont));
    if (!font) return 0;
    const SIZE text = DrawnTextSize(font.get(), TextOf(box), DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    const int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
    return text.cx + GetSystemMetrics(SM_CXSMICON) + 5 * GetSystemMetrics(SM_CXSIZE) + 2 * frame +
           2 * GetSystemMetrics(SM_CXEDGE) + MulDiv(16, GetSystemMetrics(SM_CYCAPTION), 19);
}

LRESULT CALLBACK AfterMessage(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
        // Called from user32, which no error may unwind through: one goes to the error box, like
        // an event handler's, and the box shows as the system sized it.
        if (m->message == WM_INITDIALOG && IsClass(m->hwnd, L"#32770"))
            GuardEvent([box = m->hwnd] { MessageBoxFit::Fit(box); });
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

MessageBoxFit::MessageBoxFit()
    : hook_(SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterMessage, nullptr, GetCurrentThreadId()))
{
}

MessageBoxFit::~MessageBoxFit()
{
    if (hook_) UnhookWindowsHookEx(hook_);
}

void MessageBoxFit::Fit(HWND box)
{
    const HICON big = ProgramIcon(false), little = ProgramIcon(true);
    if (big) SendMessageW(box, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (little) SendMessageW(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));

    HWND text = nullptr;
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;  // the box itself is not shown yet
        if (IsClass(c, L"Button")) buttons.push_back(c);
        else if (IsClass(c, L"Static") && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) text = c;
    }
    if (!text) return;

    // The text as the static control draws it, in its font, broken into lines at its width.
    const RECT at = RectIn(box, text);
    const int width = at.right - at.left, height = at.bottom - at.top;
    UINT flags = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
    if (GetWindowLongW(text, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    const SIZE drawn = DrawnTextSize(font, TextOf(text), flags, width);
    const int growX = std::max(0, static_cast<int>(drawn.cx) - width);
    const int growY = std::max(0, static_cast<int>(drawn.cy) - height);

    RECT frame;
    GetWindowRect(box, &frame);
    const int oldWidth = frame.right - frame.left, oldHeight = frame.bottom - frame.top;
    const int newWidth = std::max(oldWidth + growX, CaptionWidth(box));
    const int newHeight = oldHeight + growY;
    if (newWidth == oldWidth && newHeight == oldHeight) return;

    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    SetWindowPos(text, nullptr, 0, 0, width + growX, height + growY, keep | SWP_NOMOVE);
    const int shift = (newWidth - oldWidth) / 2;
    for (HWND b : buttons) {
        const RECT r = RectIn(box, b);
        SetWindowPos(b, nullptr, r.left + shift, r.top + growY, 0, 0, keep | SWP_NOSIZE);
    }
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &mi);
    const int x = std::max<int>(mi.rcWork.left, (mi.rcWork.left + mi.rcWork.right - newWidth) / 2);
    const int y = std::max<int>(mi.rcWork.top, (mi.rcWork.top + mi.rcWork.bottom - newHeight) / 2);
    SetWindowPos(box, nullptr, x, y, newWidth, newHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}
