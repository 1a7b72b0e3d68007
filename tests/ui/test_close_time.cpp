#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/Desktop.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include "ui/sobre.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// A click on a dialog's "X" takes the dialog off the screen at once on a desktop: under 300 ms
// from the click to the moment the screen no longer shows it. (Without a window manager Wine
// waits 2 s for every window it hides; that is Wine's, and these tests need one.)

namespace {

constexpr int kBound = 300;
constexpr int kAttempts = 5;  // a busy machine may hold up one closing; a slow program holds up all

POINT AboutLink() { return layout::Main().Centre("Label2"); }
POINT BackupButton() { return layout::Main().Centre("btnBackup"); }

class CloseTime : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop::Managed()) << "this test needs a window manager on the test display";
        MainWindowTest::SetUp();
    }
};

// The share of a window's 2-pixel edge ring, in screen rectangle `r`, that shows the dialogs'
// edge colour.
double EdgeShown(const RECT& r)
{
    const ui::Capture cap(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int ring = 0, edge = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x >= 2 && x < w - 2 && y >= 2 && y < h - 2) continue;
            ++ring;
            if (cap.Pixel(x, y) == RGB(210, 210, 210)) ++edge;
        }
    return ring ? static_cast<double>(edge) / ring : 0;
}

// Opens the dialog from the main window, clicks its "X" for real, and returns the milliseconds
// from the click until its edge has left the screen; -1 when something else went wrong.
template <class TDialog>
int MillisecondsToGone(TDialog*& global, POINT opener, POINT closeMark)
{
    RECT onScreen{};
    DWORD clicked = 0;
    bool ok = false;
    const bool shown = dialogs::WhileShown<TDialog>(
        global, [opener] { ui::ClickAt(wndQuarvine->Handle(), opener.x, opener.y); },
        [&](TDialog& d) {
            ui::Pump(200);
            GetWindowRect(d.Handle(), &onScreen);
            if (EdgeShown(onScreen) < 0.9) return;
            ui::MoveMouseTo(d.Handle(), closeMark.x, closeMark.y);
            INPUT in[2]{};
            in[0].type = in[1].type = INPUT_MOUSE;
            in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            clicked = GetTickCount();
            SendInput(2, in, sizeof(INPUT));
            // The click reaches the "X" here; the showing ends, and hides the dialog, once this
            // step has returned.
            ok = ui::PumpUntil([&] { return d.ModalResult() != mrNone; }, 2000);
        });
    if (!shown || !ok) return -1;
    while (static_cast<int>(GetTickCount() - clicked) < 5000) {
        if (EdgeShown(onScreen) < 0.1) return static_cast<int>(GetTickCount() - clicked);
        Application.ProcessMessages();
        Sleep(2);
    }
    return 5000;
}

template <class TDialog>
void ExpectGoneQuickly(TDialog*& global, POINT opener, POINT closeMark)
{
    std::vector<int> times;
    for (int i = 0; i < kAttempts; ++i) {
        const int ms = MillisecondsToGone(global, opener, closeMark);
        ASSERT_GE(ms, 0) << "the dialog did not open, show or take the click";
        times.push_back(ms);
        ui::Pump(300);
        if (ms < kBound) break;
    }
    std::string all;
    for (int t : times) all += std::to_string(t) + " ms ";
    testing::Test::RecordProperty("times", all);
    std::printf("from the click to gone: %s\n", all.c_str());
    EXPECT_LT(*std::min_element(times.begin(), times.end()), kBound) << all;
    EXPECT_EQ(nullptr, global);
}

}  // namespace

TEST_F(CloseTime, TheAboutDialogLeavesTheScreenWithin300MsOfTheClickOnItsX)
{
    ExpectGoneQuickly(Form1, AboutLink(), layout::About().Centre("Label5"));
}

TEST_F(CloseTime, TheRestoreDialogLeavesTheScreenWithin300MsOfTheClickOnItsX)
{
    ExpectGoneQuickly(Form2, BackupButton(), layout::Backup().Centre("Label5"));
}
