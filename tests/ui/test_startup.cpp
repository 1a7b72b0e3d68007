#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/LayoutPoints.h"
#include "support/RegistrySeam.h"
#include "support/UiDriver.h"
#include "platform/classlib/Forms.h"
#include "ui/pQuarvineZELBRIK.h"
#include <commctrl.h>
#include <tlhelp32.h>
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The program started as a user starts it: its own process under Wine (CreateProcess of
// build/ProjetoZelbrik.exe.so works under Wine 8, as does that of the Windows build's exe), on the
// test's display.

namespace {

// The close hotspot of the program's window, which runs at this prefix's dpi as the test does.
POINT CloseMark() { return layout::Main().At("fechar", 8, 12); }

struct Children {
    int checkBoxes = 0, ticked = 0, progressBars = 0, position = -1;
    SIZE firstBox{};
};

Children ReadChildren(HWND window)
{
    Children c;
    for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        wchar_t cls[64];
        int n = GetClassNameW(h, cls, 64);
        std::string name = Narrow(cls, n);
        if (name == "Button" && (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
            if (c.checkBoxes++ == 0) {
                RECT r;
                GetWindowRect(h, &r);
                c.firstBox = {r.right - r.left, r.bottom - r.top};
            }
            if (SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) ++c.ticked;
        } else if (name == "msctls_progress32") {
            ++c.progressBars;
            c.position = static_cast<int>(SendMessageW(h, PBM_GETPOS, 0, 0));
        }
    }
    return c;
}

// Rows of the window between y0 and y1 (within x0..x1) that hold dark text pixels.
int TextRows(const ui::Capture& cap, int x0, int y0, int x1, int y1)
{
    int first = -1, last = -1;
    for (int y = y0; y < y1; ++y)
        if (cap.Count(x0, y, x1, y + 1, [](COLORREF c) { return ui::Near(c, RGB(0, 0, 0), 90); }) > 0) {
            if (first < 0) first = y;
            last = y;
        }
    return first < 0 ? 0 : last - first + 1;
}

void SetLogPixels(DWORD dpi)
{
    regtest::WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", {REG_DWORD, regtest::Dword(dpi)});
}

// Polls until `done()` holds or `timeoutMs` pass; returns done(). For state another process
// (or the window manager) reaches in its own time.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
    while (!done()) {
        if (GetTickCount64() >= end) return done();
        Sleep(20);
    }
    return true;
}

// Waits until the program has finished starting: its thread waits for input with nothing left
// to handle, so every window its start-up makes has been made.
bool WaitUntilStarted(const ui::Program& program, int timeoutMs)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, program.Pid());
    if (!process) return false;
    const DWORD waited = WaitForInputIdle(process, static_cast<DWORD>(timeoutMs));
    CloseHandle(process);
    return waited == 0;
}

// Generous deadlines: on a loaded machine a start can take many seconds; a met wait returns at once.
constexpr int kShown = 30000, kGone = 15000;

// Moves files of the prefix aside and puts them back when it goes, on every path.
class FilesAside {
public:
    explicit FilesAside(std::vector<std::string> paths) : paths_(std::move(paths))
    {
        for (const std::string& p : paths_)
            if (MoveFileExA(p.c_str(), (p + ".aside").c_str(), MOVEFILE_REPLACE_EXISTING)) moved_.push_back(p);
    }
    ~FilesAside()
    {
        for (const std::string& p : moved_) MoveFileExA((p + ".aside").c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    FilesAside(const FilesAside&) = delete;
    FilesAside& operator=(const FilesAside&) = delete;
    bool AllMoved() const { return moved_.size() == paths_.size(); }

private:
    std::vector<std::string> paths_, moved_;
};

}

TEST(Startup, ShowsOneBorderlessCentredWindowInItsInitialState)
{
    ui::Program program;
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << program.StartError();
    HWND w = program.WaitForWindow(kShown);
    ASSERT_NE(nullptr, w);
    ASSERT_TRUE(WaitUntilStarted(program, kShown)) << "the program did not come to wait for input";
    EXPECT_EQ(1u, ui::VisibleWindowsOfProcess(program.Pid()).size());
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(408, r.right - r.left);
    EXPECT_EQ(273, r.bottom - r.top);
    EXPECT_EQ((GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2, r.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYVIRTUALSCREEN) - 273) / 2, r.top);
    LONG style = GetWindowLongW(w, GWL_STYLE);
    EXPECT_EQ(0, style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(style & WS_POPUP);
    // It carries the title and the taskbar button itself while it shows.
    EXPECT_EQ(nullptr, GetWindow(w, GW_OWNER));
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    wchar_t title[64];
    int n = GetWindowTextW(w, title, 64);
    EXPECT_EQ("Quarvine Zelbrik!", Narrow(title, n));

    Children c = ReadChildren(w);
    EXPECT_EQ(4, c.checkBoxes);
    EXPECT_EQ(4, c.ticked);
    EXPECT_EQ(1, c.progressBars);
    EXPECT_EQ(0, c.position);

    // It looks exactly like the main window built here, whose texts the layout tests check
    // ("Status: Stopped." included).
    ui::Capture shown = ui::SettledCapture(w);
    ui::ClickAt(w, CloseMark());
    ASSERT_EQ(0, program.WaitForExit(kGone));
    ui::StartApplication();
    Application.CreateForm(wndQuarvine);
    wndQuarvine->Show();
    ui::Pump(300);
    ui::Capture here(wndQuarvine->Handle());
    int differing = 0;
    for (int y = 0; y < 273; ++y)
        for (int x = 0; x < 408; ++x)
            if (shown.Pixel(x, y) != here.Pixel(x, y)) ++differing;
    EXPECT_EQ(0, differing);
    delete wndQuarvine;
    wndQuarvine = nullptr;
}

// The modules a process has loaded, in lower case.
std::vector<std::string> ModulesOf(DWORD pid)
{
    std::vector<std::string> names;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return names;
    UniqueKernelHandle owner(snap);
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snap, &entry); more; more = Module32NextW(snap, &entry)) {
        std::string name = Narrow(entry.szModule);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        names.push_back(name);
    }
    return names;
}

// shell32 (with what it brings) serves only the About dialog's link: a start does not load it.
TEST(Startup, StartsWithoutTheShell)
{
    ui::Program program;
    HWND w = program.WaitForWindow(kShown);
    ASSERT_NE(nullptr, w);
    ui::SettledCapture(w);
    const std::vector<std::string> modules = ModulesOf(program.Pid());
    auto loaded = [&](const char* name) { return std::find(modules.begin(), modules.end(), name) != modules.end(); };
    ASSERT_TRUE(loaded("comctl32.dll")) << "no module list of the program";
    EXPECT_FALSE(loaded("shell32.dll"));
    ui::ClickAt(w, CloseMark());
    EXPECT_EQ(0, program.WaitForExit(kGone));
}

TEST(Startup, CloseHotspotEndsTheProgramWithExitCodeZero)
{
    const layout::FormLayout main = layout::Main();
    const RECT mark = main.Rect("fechar");
    // Its corners and places inside.
    const POINT points[] = {{mark.left, mark.top}, {mark.right - 1, mark.bottom - 1}, main.At("fechar", 8, 18),
                            main.At("fechar", 4, 30), main.At("fechar", 15, 27)};
    for (POINT p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        ui::Program program;
        HWND w = program.WaitForWindow(kShown);
        ASSERT_NE(nullptr, w);
        // Clicked once it is on the screen: on a loaded machine the X server may map the window
        // later than the program shows it, and a click before that falls on the desktop.
        ui::SettledCapture(w);
        ui::ClickAt(w, p.x, p.y);
        EXPECT_EQ(0, program.WaitForExit(kGone));
    }
}

TEST(Startup, ScalesWindowAndFontsAt120Dpi)
{
    int rows96 = 0;
    {
        ui::Program program;
        HWND w = program.WaitForWindow(kShown);
        ASSERT_NE(nullptr, w);
        ui::Capture cap = ui::SettledCapture(w);
        rows96 = TextRows(cap, 16, 190, 110, 208);
        ui::ClickAt(w, CloseMark());
        EXPECT_EQ(0, program.WaitForExit(kGone));
    }
    const regtest::SavedValue dpi(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels");
    SetLogPixels(120);
    {
        ui::Program program;
        HWND w = program.WaitForWindow(kShown);
        ASSERT_NE(nullptr, w);
        ui::Capture cap = ui::SettledCapture(w);
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(510, r.right - r.left);
        EXPECT_EQ(341, r.bottom - r.top);
        EXPECT_EQ((GetSystemMetrics(SM_CXVIRTUALSCREEN) - 510) / 2, r.left);
        Children c = ReadChildren(w);
        EXPECT_EQ(4, c.ticked);
        EXPECT_EQ(281, c.firstBox.cx);
        EXPECT_EQ(21, c.firstBox.cy);
        int rows120 = TextRows(cap, 20, 237, 140, 262);
        EXPECT_GE(rows120 * 100, rows96 * 112) << rows96 << " rows at 96 dpi, " << rows120 << " at 120";
        EXPECT_LE(rows120 * 100, rows96 * 140) << rows96 << " rows at 96 dpi, " << rows120 << " at 120";
        // The close hotspot moved with the scale.
        ui::ClickAt(w, layout::Main(120).At("fechar", 8, 12));
        EXPECT_EQ(0, program.WaitForExit(kGone));
    }
}

TEST(Startup, MinimizedStartMinimizesTheApplication)
{
    ui::Program program(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(program.Started());
    HWND form = nullptr;
    WaitUntil([&] {
        for (HWND h = FindWindowExW(nullptr, nullptr, L"QZForm", nullptr); h; h = FindWindowExW(nullptr, h, L"QZForm", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == program.Pid()) form = h;
        }
        return form != nullptr;
    }, kShown);
    ASSERT_NE(nullptr, form);
    // The application window carries the taskbar button while the program is minimized.
    HWND owner = nullptr;
    for (HWND h = FindWindowExW(nullptr, nullptr, L"TApplication", nullptr); h && !owner;
         h = FindWindowExW(nullptr, h, L"TApplication", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == program.Pid()) owner = h;
    }
    ASSERT_NE(nullptr, owner);
    WaitUntil([&] { return IsIconic(owner); }, 10000);
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_TRUE(IsIconic(owner));
    // Restoring from the taskbar button shows the main window, centred.
    SendMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
    // The window manager answers in its own time.
    WaitUntil([&] { return !IsIconic(owner) && IsWindowVisible(form); }, 10000);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(form));
    RECT r;
    GetWindowRect(form, &r);
    EXPECT_EQ((GetSystemMetrics(SM_CXVIRTUALSCREEN) - 408) / 2, r.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYVIRTUALSCREEN) - 273) / 2, r.top);
}

// Started maximized ("wine start /max"), the window fills the screen, and so do its white panel and
// its frame, not only the designed 408 x 273 of them.
TEST(Startup, AMaximizedStartFillsTheScreenWithThePanel)
{
    ui::Program program(SW_SHOWMAXIMIZED);
    HWND w = program.WaitForWindow(kShown);
    ASSERT_NE(nullptr, w);
    RECT r{};
    WaitUntil([&] {
        GetWindowRect(w, &r);
        return r.right - r.left > 408;
    }, 15000);
    const int width = r.right - r.left, height = r.bottom - r.top;
    EXPECT_GE(width, GetSystemMetrics(SM_CXSCREEN) * 9 / 10);
    EXPECT_GE(height, GetSystemMetrics(SM_CYSCREEN) * 9 / 10);
    const ui::Capture cap = ui::SettledCapture(w);
    ASSERT_EQ(width, cap.Width());
    dialogs::ExpectBrokenOutline(cap, {0, 0, width, height}, RGB(211, 211, 211), 2, 10);
    for (POINT p : {POINT{width - 20, height - 20}, POINT{width / 2, height - 8}, POINT{width - 8, height / 2},
                    POINT{width / 2, 300}})
        EXPECT_EQ(RGB(255, 255, 255), cap.Pixel(p.x, p.y)) << p.x << "," << p.y;
    // The controls keep their places; the close hotspot still ends the program.
    ui::ClickAt(w, CloseMark());
    EXPECT_EQ(0, program.WaitForExit(kGone));
}

TEST(Startup, ASecondInstanceShowsItsOwnWindowAtTheSamePlace)
{
    ui::Program first, second;
    HWND a = first.WaitForWindow(kShown);
    HWND b = second.WaitForWindow(kShown);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_TRUE(EqualRect(&ra, &rb));
}

// Debian's Wine does not find Wine's own Tahoma by itself: without the program's help a fresh
// machine draws "Tahoma" in another face. Take the prefix's copy away and look again.
TEST(Startup, DrawsInTahomaWhenTheSystemHasNone)
{
    ui::Capture before(nullptr);
    {
        ui::Program program;
        HWND w = program.WaitForWindow(kShown);
        ASSERT_NE(nullptr, w);
        before = ui::SettledCapture(w);
        ui::ClickAt(w, CloseMark());
        ASSERT_EQ(0, program.WaitForExit(kGone));
    }
    char windir[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH);
    const FilesAside fonts({std::string(windir) + "\\Fonts\\tahoma.ttf", std::string(windir) + "\\Fonts\\tahomabd.ttf"});
    ASSERT_TRUE(fonts.AllMoved());
    ui::Program program;
    HWND w = program.WaitForWindow(kShown);
    ASSERT_NE(nullptr, w);
    ui::Capture after = ui::SettledCapture(w);
    int differing = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x)
            if (before.Pixel(x, y) != after.Pixel(x, y)) ++differing;
    EXPECT_EQ(0, differing);
}
