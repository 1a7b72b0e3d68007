// On a desktop with a window manager and a taskbar (tint2, whose left click activates a task, or
// minimizes it when it is the active one): the program's entry brings it back after either way of
// minimizing, and every window of the program carries the program's icon.
#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/Desktop.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/UiDriver.h"
#include "support/UnixSide.h"
#include "ui/pQuarvineZELBRIK.h"
#include "ui/backup.h"
#include "ui/sobre.h"

#include <cstdint>
#include <set>

namespace {

POINT MinimizeMark() { return layout::Main().Centre("minimizar"); }
POINT AboutLink() { return layout::Main().Centre("Label2"); }

class Taskbar : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop::Managed()) << "these tests need a window manager on the test display";
        MainWindowTest::SetUp();
        ui::Pump(300);
        main = desktop::XWindowOf(Main());
        ASSERT_NE(0ul, main);
        ASSERT_TRUE(ui::PumpUntil([&] { return !IsRectEmpty(&(button = Entry())); }, 10000))
            << "no taskbar entry for the application (is the taskbar on the test display?)";
    }
    // Where the taskbar shows the program's one entry now (the main window's while it shows, the
    // application window's while minimized); empty when it shows none.
    static RECT Entry()
    {
        const std::vector<desktop::ClientWindow> entries = desktop::TaskbarEntries();
        return entries.size() == 1 ? desktop::TaskbarButton(entries[0].id) : RECT{0, 0, 0, 0};
    }
    void TearDown() override
    {
        ui::Pump(100);
        EXPECT_EQ(nullptr, Form1);
        MainWindowTest::TearDown();
    }
    // One click on the middle of the program's taskbar entry.
    void ClickTaskbarEntry()
    {
        ui::PumpUntil([&] { return !IsRectEmpty(&(button = Entry())); }, 5000);
        // From elsewhere: xdotool's synchronous move to where the pointer already is waits
        // long for a motion that never comes.
        unixside::Run({"xdotool", "mousemove", "0", "0"});
        desktop::ClickOnScreen((button.left + button.right) / 2, (button.top + button.bottom) / 2, 600);
    }
    static bool Shown() { return wndQuarvine->Visible() && !Application.Minimized(); }

    unsigned long main = 0;
    RECT button{};
};

TEST_F(Taskbar, AfterTheMinimizeHotspotOneClickOnTheEntryBringsTheWindowBack)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        desktop::Click(Main(), MinimizeMark().x, MinimizeMark().y, 600);
        ASSERT_TRUE(ui::PumpUntil([] { return Application.Minimized() && !wndQuarvine->Visible(); }, 5000));
        // A taskbar minimizes, rather than activates, the entry of the window named active: the
        // program's entry is not that one. (openbox may go on naming the hidden main window
        // active: it drops a window that goes without telling anyone; that window has no entry.)
        const std::vector<desktop::ClientWindow> entries = desktop::TaskbarEntries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_NE(entries[0].id, desktop::ActiveWindow()) << "the program's entry is named active";
        EXPECT_TRUE(entries[0].hidden);
        EXPECT_TRUE(desktop::WindowIcons(entries[0].id) == desktop::WindowIcons(main)) << "not the program's icon";
        ClickTaskbarEntry();
        EXPECT_TRUE(ui::PumpUntil(&Shown, 5000)) << "one click on the taskbar entry did not bring it back";
        EXPECT_TRUE(ui::PumpUntil([] { return GetActiveWindow() == Main(); }, 3000));
    }
}

// The main window, the dialogs and the boxes show the program's icon, MAINICON
// at the desktop's big and small icon sizes.
TEST_F(Taskbar, EveryWindowCarriesTheProgramsIcon)
{
    const std::vector<desktop::IconImage> icon = desktop::WindowIcons(main);
    std::vector<std::pair<unsigned long, unsigned long>> sizes;
    for (const desktop::IconImage& i : icon) sizes.emplace_back(i.width, i.height);
    const auto big = std::make_pair<unsigned long, unsigned long>(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    const auto little = std::make_pair<unsigned long, unsigned long>(GetSystemMetrics(SM_CXSMICON),
                                                                   GetSystemMetrics(SM_CYSMICON));
    EXPECT_THAT(sizes, ::testing::Contains(big));
    EXPECT_THAT(sizes, ::testing::Contains(little));
    auto expectIcon = [&](const char* what, HWND w) {
        SCOPED_TRACE(what);
        ASSERT_NE(nullptr, w);
        const unsigned long x = desktop::XWindowOf(w);
        ASSERT_NE(0ul, x);
        EXPECT_TRUE(desktop::WindowIcons(x) == icon) << "not the program's icon";
    };
    for (bool error : {false, true}) {
        bool checked = false;
        ui::WhenReady([] { return !ui::FindMessageBoxes().empty(); },
                      [&] {
                          HWND box = ui::FindMessageBoxes().front();
                          ui::Pump(300);
                          expectIcon(error ? "error box" : "message box", box);
                          checked = true;
                          ui::PressKeyInBox(box, VK_RETURN);
                      },
                      15000);
        if (error) Application.ShowException("Failed to set data for 'Enable'");
        else ShowMessage("Restored!");
        EXPECT_TRUE(checked);
    }
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(Form1, [&](TForm1& d) {
        ui::Pump(300);
        expectIcon("About dialog", d.Handle());
    }));
    EXPECT_TRUE(dialogs::WhileShown<TForm2>(Form2, [&](TForm2& d) {
        ui::Pump(300);
        expectIcon("Restore dialog", d.Handle());
    }));
}

// MAINICON's own image of a size, as _NET_WM_ICON carries it: top-down 0xAARRGGBB; empty when
// the group has no image of that size.
desktop::IconImage MainIconImage(unsigned long size)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC group = FindResourceA(self, "MAINICON", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    if (!group) return {};
    const auto* dir = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, group)));
    const int count = dir[4] | dir[5] << 8;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = dir + 6 + 14 * i;
        if ((e[0] ? e[0] : 256u) != size) continue;
        HRSRC image = FindResourceA(self, MAKEINTRESOURCEA(e[12] | e[13] << 8), MAKEINTRESOURCEA(3) /* RT_ICON */);
        if (!image) return {};
        const auto* bits = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, image))) + 40;
        desktop::IconImage out{size, size, std::vector<unsigned long>(size * size)};
        for (unsigned long y = 0; y < size; ++y)
            for (unsigned long x = 0; x < size; ++x) {
                const std::uint8_t* p = bits + 4 * ((size - 1 - y) * size + x);
                out.pixels[y * size + x] = static_cast<unsigned long>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
            }
        return out;
    }
    return {};
}

// Every image the window gives the desktop is MAINICON's own for that size, pixel for pixel, at
// the desktop's icon sizes for this DPI (at 120 dpi 40 and 20 pixels): none is scaled by the
// system from another size, so every build, whichever image its resource compiler put first,
// shows the same pixels.
TEST_F(Taskbar, TheWindowsIconsAreMainIconsOwnImages)
{
    const std::vector<desktop::IconImage> icons = desktop::WindowIcons(main);
    std::set<unsigned long> sizes;
    for (const desktop::IconImage& icon : icons) {
        SCOPED_TRACE(testing::Message() << icon.width << " x " << icon.height);
        EXPECT_EQ(icon.width, icon.height);
        const desktop::IconImage own = MainIconImage(icon.width);
        ASSERT_FALSE(own.pixels.empty()) << "MAINICON has no image of this size";
        int differing = 0;
        for (std::size_t i = 0; i < own.pixels.size() && i < icon.pixels.size(); ++i)
            differing += (own.pixels[i] & 0xFFFFFFFFul) != (icon.pixels[i] & 0xFFFFFFFFul);
        EXPECT_EQ(own.pixels.size(), icon.pixels.size());
        EXPECT_EQ(0, differing) << "pixels differ from MAINICON's own image";
        sizes.insert(icon.width);
    }
    EXPECT_EQ(1u, sizes.count(static_cast<unsigned long>(GetSystemMetrics(SM_CXICON))));
    EXPECT_EQ(1u, sizes.count(static_cast<unsigned long>(GetSystemMetrics(SM_CXSMICON))));
}

}  // namespace

// After the minimize hotspot and back, with the About dialog open: one click on the entry
// minimizes both windows, one more brings both back, the dialog above the main window and
// taking the input.
TEST_F(Taskbar, WithADialogOpenOneClickOnTheEntryMinimizesAndOneMoreBringsItBack)
{
    desktop::Click(Main(), MinimizeMark().x, MinimizeMark().y, 600);
    ASSERT_TRUE(ui::PumpUntil([] { return Application.Minimized() && !wndQuarvine->Visible(); }, 5000));
    ClickTaskbarEntry();
    ASSERT_TRUE(ui::PumpUntil([] { return Shown() && GetActiveWindow() == Main(); }, 5000));
    EXPECT_TRUE(dialogs::WhileShown<TForm1>(Form1, [&] { ui::ClickAt(Main(), AboutLink().x, AboutLink().y); }, [&](TForm1& d) {
        ASSERT_TRUE(ui::PumpUntil([&] { return GetActiveWindow() == d.Handle(); }, 5000));
        ui::Capture shown(d.Handle());
        ASSERT_TRUE(dialogs::WaitUntilPainted(d, shown)) << "the dialog is not on the screen";
        ClickTaskbarEntry();
        EXPECT_TRUE(ui::PumpUntil([&] {
            for (const desktop::ClientWindow& w : desktop::OwnClients())
                if (!w.hidden) return false;
            return true;
        }, 5000)) << "one click on the entry did not minimize";
        EXPECT_TRUE(ui::PumpUntil([&] { return !ui::Capture(d.Handle()).SamePixels(shown); }, 5000)) << "still on the screen";
        ClickTaskbarEntry();
        EXPECT_TRUE(ui::PumpUntil([&] {
            return wndQuarvine->Visible() && d.Visible() && GetActiveWindow() == d.Handle() &&
                   ui::Capture(d.Handle()).SamePixels(shown);
        }, 15000)) << "one more click did not bring the dialog back on top";
        EXPECT_TRUE(wndQuarvine->Visible());
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(ui::Capture(d.Handle()).SamePixels(shown));
        for (const desktop::ClientWindow& w : desktop::OwnClients()) EXPECT_FALSE(w.hidden) << w.name;
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(mrNone, d.ModalResult());
    }));
}

// Minimized from a maximized window and brought back by its entry, it is maximized again, not
// back at its normal size.
TEST_F(Taskbar, AMaximizedWindowComesBackMaximized)
{
    RECT normal{};
    GetWindowRect(Main(), &normal);
    ShowWindow(Main(), SW_MAXIMIZE);
    RECT r{};
    ASSERT_TRUE(ui::PumpUntil([&] {
        GetWindowRect(Main(), &r);
        return r.right - r.left > normal.right - normal.left;
    }, 10000)) << "the window was not maximized";
    const RECT maximized = r;
    // The hotspot keeps its place at the top left of the larger window.
    desktop::Click(Main(), MinimizeMark().x, MinimizeMark().y, 600);
    ASSERT_TRUE(ui::PumpUntil([] { return Application.Minimized() && !wndQuarvine->Visible(); }, 5000));
    ClickTaskbarEntry();
    ASSERT_TRUE(ui::PumpUntil(&Shown, 5000)) << "one click on the taskbar entry did not bring it back";
    EXPECT_TRUE(IsZoomed(Main()));
    EXPECT_TRUE(ui::PumpUntil([&] {
        GetWindowRect(Main(), &r);
        return EqualRect(&r, &maximized) != FALSE;
    }, 5000)) << "back at " << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
}

// The entry's toggle with the main window alone: one click minimizes the application (the main
// window hidden, as the minimize hotspot does), one more brings it back.
TEST_F(Taskbar, OneClickOnTheEntryMinimizesAndOneMoreBringsItBack)
{
    ASSERT_TRUE(ui::PumpUntil([] { return desktop::ActiveWindow() == desktop::XWindowOf(Main()); }, 5000));
    ClickTaskbarEntry();
    EXPECT_TRUE(ui::PumpUntil([] { return Application.Minimized() && !wndQuarvine->Visible(); }, 5000))
        << "one click on the entry did not minimize";
    ClickTaskbarEntry();
    EXPECT_TRUE(ui::PumpUntil(&Shown, 5000)) << "one more click did not bring it back";
    EXPECT_TRUE(ui::PumpUntil([] { return GetActiveWindow() == Main(); }, 3000));
}
