#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/Desktop.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/RegistrySeam.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include "ui/pQuarvineZELBRIK.h"
#include "ui/sobre.h"
#include <algorithm>
#include <map>
#include <optional>

// On a desktop with a window manager: what the user clicks raises that window, so a dialog or a
// message box must belong to the window it was opened from to stay above it. The clicks, the
// taskbar's minimize and Alt+Tab go through the X server, as a user's do.

namespace {

// Main window client points.
POINT AboutLink() { return layout::Main().Centre("Label2"); }
POINT BackupButton() { return layout::Main().Centre("btnBackup"); }
POINT OptimizeButton() { return layout::Main().Centre("btnOtimizar"); }
// Points of the main window that lie outside every dialog and box (all of them are centred on
// the screen, the main window too).
POINT MainBanner() { return layout::Main().At("fundo", 12, 12); }
POINT MainCorner() { return layout::Main().Free("wndQuarvine", 20, 255); }
// "Restore..." in the Restore dialog, and a bare corner of it.
POINT RestoreButton() { return layout::Backup().Centre("Button1"); }
POINT RestoreCorner() { return layout::Backup().Free("Form2", 8, 8); }

std::function<void()> ClickOnMain(POINT p)
{
    return [p] { ui::ClickAt(wndQuarvine->Handle(), p.x, p.y); };
}

bool Outside(HWND covered, HWND window, POINT client)
{
    RECT r;
    GetWindowRect(covered, &r);
    ClientToScreen(window, &client);
    return !PtInRect(&r, client);
}

// What the screen shows of the window's client area is what it showed in `before`.
bool SameClientPixels(HWND w, const ui::Capture& before)
{
    ui::Capture now(w);
    RECT client;
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT frame;
    GetWindowRect(w, &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (now.Pixel(dx + x, dy + y) != before.Pixel(dx + x, dy + y)) return false;
    return now.Width() == before.Width() && now.Height() == before.Height();
}

class Desktop : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop::Managed()) << "these tests need a window manager on the test display";
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        ui::Pump(100);
        EXPECT_EQ(nullptr, Form1);
        EXPECT_EQ(nullptr, Form2);
        EXPECT_TRUE(ui::FindMessageBoxes().empty());
        MainWindowTest::TearDown();
    }
};

// The only taskbar entry is the application's.
void ExpectOneTaskbarEntry()
{
    const std::vector<desktop::ClientWindow> entries = desktop::TaskbarEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Quarvine Zelbrik!", entries[0].name);
}

// Clicks on the (disabled) main window leave the dialog on top and taking the input.
template <class TDialog>
void ExpectDialogStaysOnTop(TDialog*& global, POINT opener)
{
    ASSERT_TRUE(dialogs::WhileShown<TDialog>(global, ClickOnMain(opener), [](TDialog& d) {
        ui::Pump(300);
        EXPECT_EQ(wndQuarvine->Handle(), GetWindow(d.Handle(), GW_OWNER)) << "owned by the window it was opened from";
        ExpectOneTaskbarEntry();
        const ui::Capture shown(d.Handle());
        for (POINT p : {MainBanner(), MainCorner(), MainBanner()}) {
            SCOPED_TRACE(testing::Message() << "click on the main window at " << p.x << "," << p.y);
            ASSERT_TRUE(Outside(d.Handle(), wndQuarvine->Handle(), p));
            desktop::Click(wndQuarvine->Handle(), p.x, p.y);
            EXPECT_TRUE(ui::Capture(d.Handle()).SamePixels(shown)) << "the dialog is no longer on top";
            EXPECT_EQ(d.Handle(), GetActiveWindow());
            EXPECT_FALSE(IsWindowEnabled(wndQuarvine->Handle()));
            EXPECT_EQ(mrNone, d.ModalResult());
        }
    }));
}

}  // namespace

TEST_F(Desktop, TheAboutDialogStaysAboveTheMainWindowWhenItIsClicked)
{
    ExpectDialogStaysOnTop(Form1, AboutLink());
}

TEST_F(Desktop, TheRestoreDialogStaysAboveTheMainWindowWhenItIsClicked)
{
    ExpectDialogStaysOnTop(Form2, BackupButton());
}

namespace {

// A window of the program and a client point of it to click while a box is open.
struct Target {
    const char* what;
    std::function<HWND()> window;
    POINT at;
};
HWND MainHandle() { return wndQuarvine->Handle(); }
HWND RestoreHandle() { return Form2 ? Form2->Handle() : nullptr; }
HWND AboutHandle() { return Form1 ? Form1->Handle() : nullptr; }

// Arranges that once a message box is up, inside its own loop: it is owned by `owner()`, and
// clicks on each target leave it on top and active; then it is closed with Enter. True once done.
std::shared_ptr<bool> WhenABoxIsUp(std::function<HWND()> owner, std::vector<Target> targets)
{
    auto done = std::make_shared<bool>(false);
    ui::WhenReady([] { return !ui::FindMessageBoxes().empty(); },
                  [=] {
                      HWND box = ui::FindMessageBoxes().front();
                      ui::Pump(300);
                      EXPECT_EQ(owner(), GetWindow(box, GW_OWNER)) << "owned by the window it was opened over";
                      ExpectOneTaskbarEntry();
                      const ui::Capture shown(box);
                      for (const Target& t : targets) {
                          SCOPED_TRACE(t.what);
                          HWND w = t.window();
                          ASSERT_NE(nullptr, w);
                          ASSERT_TRUE(Outside(box, w, t.at));
                          desktop::Click(w, t.at.x, t.at.y);
                          EXPECT_TRUE(SameClientPixels(box, shown)) << "the box is no longer on top";
                          EXPECT_EQ(box, GetActiveWindow());
                          EXPECT_TRUE(IsWindowVisible(box));
                      }
                      ui::PressKeyInBox(box, VK_RETURN);
                      *done = true;
                  },
                  15000);
    return done;
}

Target OnMain() { return {"click on the main window", &MainHandle, MainCorner()}; }
Target OnRestore() { return {"click on the Restore dialog", &RestoreHandle, RestoreCorner()}; }

}  // namespace

TEST_F(Desktop, TheRestoredBoxStaysAboveTheRestoreDialogAndTheMainWindow)
{
    RegistrySeam seam;  // the restore set reaches the prefix's registry, and the seam sees it
    std::shared_ptr<bool> done;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()), [&](TForm2& d) {
        done = WhenABoxIsUp(&RestoreHandle, {OnRestore(), OnMain(), OnRestore()});
        ui::ClickAt(d.Handle(), RestoreButton());
        EXPECT_TRUE(ui::PumpUntil([&] { return *done && ui::FindMessageBoxes().empty(); }, 20000));
        ui::PumpUntil([&] { return GetActiveWindow() == d.Handle(); }, 10000);  // the window manager's answer
        EXPECT_EQ(d.Handle(), GetActiveWindow());
    }));
    EXPECT_TRUE(*done);
}

TEST_F(Desktop, TheErrorBoxOfTheRestoreDialogStaysAboveItAndTheMainWindow)
{
    RegistrySeam seam;
    seam.RefuseWrite("OptimizeComplete");
    std::shared_ptr<bool> done;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()), [&](TForm2& d) {
        done = WhenABoxIsUp(&RestoreHandle, {OnMain(), OnRestore()});
        ui::ClickAt(d.Handle(), RestoreButton());
        EXPECT_TRUE(ui::PumpUntil([&] { return *done && ui::FindMessageBoxes().empty(); }, 20000));
    }));
    EXPECT_TRUE(*done);
}

// A failing tick's box over the main window; the run goes on in the box's loop until its third
// failed tick stops it.
TEST_F(Desktop, TheErrorBoxOfARunStaysAboveTheMainWindow)
{
    RegistrySeam seam;
    seam.RefuseWrite("NoSaveSettings");
    std::shared_ptr<bool> done = WhenABoxIsUp(&MainHandle, {OnMain(), {"click on the banner", &MainHandle, MainBanner()}});
    ui::ClickAt(Main(), OptimizeButton());
    EXPECT_TRUE(ui::PumpUntil([&] { return *done && ui::FindMessageBoxes().empty(); }, 20000));
    EXPECT_TRUE(ui::PumpUntil([] { return !wndQuarvine->Timer1->Enabled(); }, 5000));
    EXPECT_TRUE(*done);
}

// The same while the About dialog is open: the box belongs above the dialog.
TEST_F(Desktop, TheErrorBoxOfARunStaysAboveTheAboutDialogOpenMeanwhile)
{
    RegistrySeam seam;
    seam.RefuseWrite("NoSaveSettings");
    ui::ClickAt(Main(), OptimizeButton());
    ASSERT_TRUE(wndQuarvine->Timer1->Enabled());
    std::shared_ptr<bool> done;
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, ClickOnMain(AboutLink()), [&](TForm1&) {
        done = WhenABoxIsUp(&AboutHandle, {{"click on the About dialog", &AboutHandle, layout::About().Free("Form1", 3, 128)}, OnMain()});
        EXPECT_TRUE(ui::PumpUntil([&] { return *done && ui::FindMessageBoxes().empty(); }, 20000));
    }));
    EXPECT_TRUE(*done);
    EXPECT_TRUE(ui::PumpUntil([] { return !wndQuarvine->Timer1->Enabled(); }, 5000));
}

// The taskbar's minimize hides the application with its dialog; its way back shows both, the
// dialog on top and taking the input.
TEST_F(Desktop, MinimizedFromTheTaskbarWithADialogOpenItComesBackOnTop)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, ClickOnMain(AboutLink()), [](TForm1& d) {
        ui::Pump(300);
        const std::vector<desktop::ClientWindow> entries = desktop::TaskbarEntries();
        ASSERT_EQ(1u, entries.size());
        const ui::Capture shown(d.Handle());
        desktop::Minimize(entries[0].id);
        for (const desktop::ClientWindow& w : desktop::OwnClients()) EXPECT_TRUE(w.hidden) << w.name;
        EXPECT_FALSE(ui::Capture(d.Handle()).SamePixels(shown)) << "still on the screen";
        desktop::Activate(entries[0].id);
        for (const desktop::ClientWindow& w : desktop::OwnClients()) EXPECT_FALSE(w.hidden) << w.name;
        EXPECT_TRUE(ui::PumpUntil([&] { return ui::Capture(d.Handle()).SamePixels(shown) && GetActiveWindow() == d.Handle(); },
                                  15000));
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(wndQuarvine->Visible());
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(mrNone, d.ModalResult());
    }));
}

// Another program over it, then Alt+Tab: the dialog comes back on top, taking the input.
TEST_F(Desktop, AltTabBringsAnOpenDialogBackOnTop)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()), [](TForm2& d) {
        ui::Capture shown(d.Handle());
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, shown)) << "the dialog is not on the screen";
        desktop::OtherProgram other;
        ASSERT_TRUE(other.Shown());
        ASSERT_TRUE(ui::PumpUntil([&] { return !ui::Capture(d.Handle()).SamePixels(shown); }, 10000))
            << "the other program does not cover the dialog";
        // Alt+Tab goes back to the dialog only once the other program has the focus (which
        // OtherProgram waits for) and Wine has heard of it.
        ui::PumpUntil([&] { return GetForegroundWindow() != d.Handle(); }, 5000);
        desktop::AltTab();
        // The key press may turn on the focused button's keyboard cue (its focus rectangle), as
        // on Windows: the button's own pixels are left out of the comparison.
        const RECT button = ui::RectIn(d.Handle(), d.Button1->Handle());
        // The window manager raises the dialog, then activates it: both answers in their own time.
        EXPECT_TRUE(ui::PumpUntil(
            [&] { return ui::Capture(d.Handle()).SamePixelsOutside(shown, button) && GetActiveWindow() == d.Handle(); },
            15000));
        EXPECT_TRUE(ui::Capture(d.Handle()).SamePixelsOutside(shown, button));
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
    }));
}

namespace {

// The X windows of the program's top-level windows that the user can see: shown with a size, or
// minimized (a taskbar entry).
std::vector<unsigned long> SeenWindows()
{
    struct Enum {
        static BOOL CALLBACK Proc(HWND h, LPARAM lp)
        {
            RECT r;
            GetWindowRect(h, &r);
            if (IsWindowVisible(h) && (IsIconic(h) || !IsRectEmpty(&r)))
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        }
    };
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &Enum::Proc, reinterpret_cast<LPARAM>(&windows));
    std::vector<unsigned long> ids;
    for (HWND h : windows) ids.push_back(desktop::XWindowOf(h));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The window manager lists (for its task switcher, Alt+Tab, and any taskbar) exactly the
// windows the user sees, each with the program's icon; `what` names the moment.
void ExpectListedAreTheSeenWindows(const char* what)
{
    SCOPED_TRACE(what);
    const std::vector<unsigned long> seen = SeenWindows();
    std::vector<unsigned long> listed;
    // The window manager's answer to a map or an unmap comes in its own time.
    ui::PumpUntil(
        [&] {
            listed.clear();
            for (const desktop::ClientWindow& w : desktop::OwnClients()) listed.push_back(w.id);
            std::sort(listed.begin(), listed.end());
            return listed == seen;
        },
        5000);
    EXPECT_EQ(seen, listed);
    const std::vector<desktop::IconImage> icon = desktop::WindowIcons(desktop::XWindowOf(wndQuarvine->Handle()));
    EXPECT_FALSE(icon.empty());
    for (unsigned long id : listed) EXPECT_TRUE(desktop::WindowIcons(id) == icon) << std::hex << id << " shows another icon";
}

}  // namespace

// No empty window of the program is offered beside the ones on the screen: not with the main
// window alone, not with a dialog open, not while minimized.
TEST_F(Desktop, TheTaskSwitcherOffersOnlyTheWindowsOnTheScreen)
{
    ExpectListedAreTheSeenWindows("the main window");
    ExpectOneTaskbarEntry();
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, ClickOnMain(AboutLink()), [](TForm1&) {
        ui::Pump(300);
        ExpectListedAreTheSeenWindows("the About dialog open");
        ExpectOneTaskbarEntry();
    }));
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()), [](TForm2&) {
        ui::Pump(300);
        ExpectListedAreTheSeenWindows("the Restore dialog open");
    }));
    const POINT minimize = layout::Main().Centre("minimizar");
    desktop::Click(Main(), minimize.x, minimize.y, 600);
    ASSERT_TRUE(ui::PumpUntil([] { return Application.Minimized(); }, 5000));
    ExpectListedAreTheSeenWindows("minimized");
    ExpectOneTaskbarEntry();
    Application.Restore();
    ExpectListedAreTheSeenWindows("restored");
    ExpectOneTaskbarEntry();
}

namespace {

// Notes, for each top-level window of this thread, whether its X window was already on the screen
// when its first paint began (a WM_PAINT sent, or taken from the queue). Wine's X windows have no
// background: one that the X server shows before it is painted shows a blank frame until the
// program answers the server's expose.
class FirstPaints {
public:
    struct Seen {
        unsigned long xWindow = 0;
        bool onScreen = false;
    };
    FirstPaints()
    {
        seen_.clear();
        sent_ = SetWindowsHookExW(WH_CALLWNDPROC, &Sent, nullptr, GetCurrentThreadId());
        queued_ = SetWindowsHookExW(WH_GETMESSAGE, &Queued, nullptr, GetCurrentThreadId());
    }
    ~FirstPaints()
    {
        if (sent_) UnhookWindowsHookEx(sent_);
        if (queued_) UnhookWindowsHookEx(queued_);
    }
    FirstPaints(const FirstPaints&) = delete;
    FirstPaints& operator=(const FirstPaints&) = delete;
    bool Hooked() const { return sent_ && queued_; }
    // Empty when `window` had no paint.
    std::optional<Seen> At(HWND window) const
    {
        const auto it = seen_.find(window);
        if (it == seen_.end()) return std::nullopt;
        return it->second;
    }

private:
    static void Note(HWND window, UINT message)
    {
        if (message != WM_PAINT || GetAncestor(window, GA_ROOT) != window || seen_.count(window)) return;
        const unsigned long x = desktop::XWindowOf(window);
        seen_[window] = {x, desktop::Viewable(x)};
    }
    static LRESULT CALLBACK Sent(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HC_ACTION) {
            const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
            Note(m->hwnd, m->message);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static LRESULT CALLBACK Queued(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HC_ACTION && wp == PM_REMOVE) {
            const auto* m = reinterpret_cast<const MSG*>(lp);
            Note(m->hwnd, m->message);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline std::map<HWND, Seen> seen_;
    HHOOK sent_ = nullptr, queued_ = nullptr;
};

// The window painted before the X server shows it, and then shown.
void ExpectPaintedBeforeShown(const FirstPaints& paints, HWND window)
{
    const std::optional<FirstPaints::Seen> first = paints.At(window);
    ASSERT_TRUE(first.has_value()) << "no paint seen";
    ASSERT_NE(0u, first->xWindow) << "no X window at the first paint";
    EXPECT_FALSE(first->onScreen) << "on the screen before its first paint";
    EXPECT_TRUE(ui::PumpUntil([&] { return desktop::Viewable(first->xWindow); }, 10000)) << "never on the screen";
}

}  // namespace

// Each window reaches the screen painted: at its first paint it is not on the X screen yet, and it
// is there afterwards. The dialogs as the main window opens them, and the main window as it comes
// back after a minimize.
TEST_F(Desktop, EveryWindowReachesTheScreenOnlyOncePainted)
{
    {
        SCOPED_TRACE("the About dialog");
        FirstPaints paints;
        ASSERT_TRUE(paints.Hooked());
        EXPECT_TRUE(dialogs::WhileShown<TForm1>(Form1, ClickOnMain(AboutLink()),
                                                [&](TForm1& d) { ExpectPaintedBeforeShown(paints, d.Handle()); }));
    }
    {
        SCOPED_TRACE("the Restore dialog");
        FirstPaints paints;
        ASSERT_TRUE(paints.Hooked());
        EXPECT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()),
                                                [&](TForm2& d) { ExpectPaintedBeforeShown(paints, d.Handle()); }));
    }
    {
        SCOPED_TRACE("the main window after a minimize");
        Application.Minimize();
        ASSERT_TRUE(ui::PumpUntil([] { return Application.Minimized() && !wndQuarvine->Visible(); }, 5000));
        FirstPaints paints;
        ASSERT_TRUE(paints.Hooked());
        Application.Restore();
        ExpectPaintedBeforeShown(paints, wndQuarvine->Handle());
        EXPECT_TRUE(ui::PumpUntil([] { return wndQuarvine->Visible() && !Application.Minimized(); }, 5000));
    }
}

namespace {

// A bare window that counts the clicks it gets.
struct ClickCounter {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_LBUTTONUP) ++clicks;
        return DefWindowProcW(h, m, wp, lp);
    }
    static const wchar_t* Class()
    {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = L"QzTestClickCounter";
            return RegisterClassW(&wc);
        }();
        return atom ? L"QzTestClickCounter" : nullptr;
    }
    static inline int clicks = 0;
};

}  // namespace

// The test's own clicks: one at a window that Windows already shows but the X server does not yet
// (as a dialog before the window manager maps it) reaches that window once it is on the screen,
// not the window that the X server showed beneath the pointer meanwhile.
TEST_F(Desktop, AClickReachesAWindowTheXServerShowsLate)
{
    ASSERT_NE(nullptr, ClickCounter::Class());
    ClickCounter::clicks = 0;
    ui::MoveMouseTo(Main(), MainBanner().x, MainBanner().y);
    POINT centre = MainCorner();
    ClientToScreen(Main(), &centre);
    // Layered: not on the X screen until its attributes are set, half a second later.
    UniqueWindow late(CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, ClickCounter::Class(), L"", WS_POPUP, centre.x - 30,
                                      centre.y - 30, 60, 60, Main(), nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(late);
    ShowWindow(late.get(), SW_SHOWNOACTIVATE);
    const DWORD shown = GetTickCount();
    const UINT_PTR attributes = ui::WhenReady([&] { return GetTickCount() - shown >= 500; },
                                              [&] { SetLayeredWindowAttributes(late.get(), 0, 255, LWA_ALPHA); }, 5000);
    ui::ClickAt(late.get(), 30, 30);
    EXPECT_TRUE(ui::PumpUntil([] { return ClickCounter::clicks == 1; }, 3000));
    EXPECT_EQ(1, ClickCounter::clicks);
    ui::CancelWhenReady(attributes);
}
