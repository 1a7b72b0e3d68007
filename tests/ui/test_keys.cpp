#include "support/gtest.h"
#include "support/DialogDriver.h"
#include "support/LayoutPoints.h"
#include "support/MainWindowTest.h"
#include "support/RegistrySeam.h"
#include "support/ReplacedCall.h"
#include "ui/backup.h"
#include "ui/sobre.h"
#include <optional>
#include <string>
#include <vector>

// Everything a click does, done from the keyboard: Escape closes both dialogs, Tab reaches the
// About dialog's link (its focus cue shown only then) and Enter or Space opens the site, F1
// opens the About dialog, Alt+Space opens the main window's menu with Minimize and Close.

namespace {

// Real key input, keys pressed in order and released in reverse (Alt+Space: {VK_MENU, VK_SPACE}),
// left to whatever loop runs (a menu's own, which a pump here would rob of them).
void SendChord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> in;
    for (WORD vk : keys) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        in.push_back(i);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *--it;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// The same, then the keys handled.
void PressChord(std::initializer_list<WORD> keys)
{
    SendChord(keys);
    ui::Pump(50);
}

std::vector<std::string> gSiteRequests;
HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    gSiteRequests.push_back(file ? file : "(null)");
    return reinterpret_cast<HINSTANCE>(42);
}

// The popup menu window this thread shows, or null.
HWND OpenMenu()
{
    for (HWND h = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); h; h = FindWindowExW(nullptr, h, L"#32768", nullptr))
        if (IsWindowVisible(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) return h;
    return nullptr;
}

std::vector<std::string> MenuItems(HWND menuWindow)
{
    std::vector<std::string> items;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        wchar_t text[64];
        const int len = GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        if (len > 0) items.push_back(Narrow(text, len));
    }
    return items;
}

class Keys : public MainWindowTest {
protected:
    void TearDown() override
    {
        shell_.reset();
        MainWindowTest::TearDown();
        EXPECT_EQ(nullptr, Form1);
        EXPECT_EQ(nullptr, Form2);
    }
    // The shell's stand-in once a case asks for it, until the case ends.
    std::optional<ReplacedCall<&TSystemCalls::shellExecute>> shell_;
};

}

// Escape does what each dialog's "X" does: the dialog closes, nothing is written or opened.
TEST_F(Keys, EscapeClosesBothDialogs)
{
    RegistrySeam seam;
    gSiteRequests.clear();
    shell_.emplace(&RecordShellExecute);
    int results[2] = {mrNone, mrNone};
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        PressChord({VK_ESCAPE});
        results[0] = d.ModalResult();
    }));
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [&](TForm1& d) {
        PressChord({VK_ESCAPE});
        results[1] = d.ModalResult();
    }));
    EXPECT_EQ(mrCancel, results[0]) << "Restore dialog";
    EXPECT_EQ(mrCancel, results[1]) << "About dialog";
    EXPECT_TRUE(seam.Calls().empty());
    EXPECT_TRUE(gSiteRequests.empty());
    EXPECT_EQ(Main(), GetActiveWindow());
}

// Tab reaches the link, which then shows a focus cue (none before a key was used); Enter and
// Space open the site as a click does; Shift+Tab comes back to it.
TEST_F(Keys, TabReachesTheAboutLinkAndEnterOrSpaceOpensIt)
{
    gSiteRequests.clear();
    shell_.emplace(&RecordShellExecute);
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [](TForm1& d) {
        ui::Capture before(nullptr);
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, before));
        EXPECT_EQ(nullptr, d.KeyFocus()) << "no focus cue before a key";
        PressChord({VK_TAB});
        EXPECT_EQ(d.Label3, d.KeyFocus());
        EXPECT_EQ(d.Handle(), GetFocus());
        RECT link = d.Label3->HitRect();
        InflateRect(&link, 2, 2);
        ui::Capture cued(d.Handle());
        EXPECT_TRUE(ui::PumpUntil([&] {
            cued = ui::Capture(d.Handle());
            return !cued.SamePixels(before);
        }, 5000)) << "the focus cue shows";
        EXPECT_TRUE(cued.SamePixelsOutside(before, link)) << "nothing but the cue around the link changes";
        PressChord({VK_RETURN});
        PressChord({VK_SPACE});
        PressChord({VK_SHIFT, VK_TAB});  // the link is the only stop: it stays there
        EXPECT_EQ(d.Label3, d.KeyFocus());
        PressChord({VK_SPACE});
        EXPECT_TRUE(d.Visible());
    }));
    EXPECT_EQ((std::vector<std::string>{"http://www.quarvine.com.br", "http://www.quarvine.com.br",
                                        "http://www.quarvine.com.br"}),
              gSiteRequests);
}

// Tab's cycle of the main window is the layout's, "About..." not in it: F1 opens the About
// dialog from wherever the focus is.
TEST_F(Keys, F1OpensTheAboutDialog)
{
    wndQuarvine->btnBackup->SetFocus();
    bool shown = false;
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [] { PressChord({VK_F1}); }, [&](TForm1&) { shown = true; }));
    EXPECT_TRUE(shown);
    ui::Pump(100);
    EXPECT_EQ(wndQuarvine->btnBackup->Handle(), GetFocus()) << "the focus is back where it was";
    EXPECT_EQ(nullptr, wndQuarvine->KeyFocus());
}

// Alt+Space opens the window's menu, as a captioned window's system menu, with what the
// banner's marks do; N minimizes, as the minimize mark does, and the window looks as before.
TEST_F(Keys, AltSpaceOpensTheWindowMenuWhoseMinimizeMinimizes)
{
    const LONG style = GetWindowLongW(Main(), GWL_STYLE);
    std::vector<std::string> items;
    const UINT_PTR step = ui::WhenReady([] { return OpenMenu() != nullptr; }, [&] {
        items = MenuItems(OpenMenu());
        SendChord({'N'});
    });
    PressChord({VK_MENU, VK_SPACE});
    EXPECT_TRUE(ui::PumpUntil([] { return Application.Minimized(); }, 10000));
    ui::CancelWhenReady(step);
    EXPECT_EQ((std::vector<std::string>{"Mi&nimize", "&Close\tAlt+F4"}), items);
    EXPECT_FALSE(wndQuarvine->Visible());
    EXPECT_EQ(style & ~WS_VISIBLE, GetWindowLongW(Main(), GWL_STYLE)) << "no frame, caption or system menu style added";
}

// Escape leaves the menu; the main window takes no other key for itself.
TEST_F(Keys, EscapeLeavesTheWindowMenuAndTheMainWindowOpen)
{
    bool seen = false;
    const UINT_PTR step = ui::WhenReady([] { return OpenMenu() != nullptr; }, [&] {
        seen = true;
        SendChord({VK_ESCAPE});
    });
    PressChord({VK_MENU, VK_SPACE});
    EXPECT_TRUE(ui::PumpUntil([&] { return seen && !OpenMenu(); }, 10000));
    ui::CancelWhenReady(step);
    PressChord({VK_ESCAPE});
    EXPECT_TRUE(wndQuarvine->Visible());
    EXPECT_FALSE(Application.Minimized());
    EXPECT_FALSE(Application.Terminated());
}

namespace {

// The main window's procedure with WM_CLOSE held back (closing ends the application, and with it
// this test program's loop): the close is counted instead.
WNDPROC gFormProc = nullptr;
int gCloses = 0;
LRESULT CALLBACK CountingClose(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE) {
        ++gCloses;
        return 0;
    }
    return CallWindowProcW(gFormProc, hwnd, msg, wp, lp);
}

}

// C in the menu closes the window as Alt+F4 does, which ends the program.
TEST_F(Keys, AltSpaceThenCCloses)
{
    gCloses = 0;
    gFormProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingClose)));
    const UINT_PTR step = ui::WhenReady([] { return OpenMenu() != nullptr; }, [] { SendChord({'C'}); });
    PressChord({VK_MENU, VK_SPACE});
    EXPECT_TRUE(ui::PumpUntil([] { return gCloses > 0; }, 10000));
    ui::CancelWhenReady(step);
    SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProc));
    EXPECT_EQ(1, gCloses);
    EXPECT_FALSE(OpenMenu());
}
