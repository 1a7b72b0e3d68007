#include "support/gtest.h"
#include "support/LayoutPoints.h"
#include "support/DialogDriver.h"
#include "support/MainWindowTest.h"
#include "support/RegistrySeam.h"
#include "support/UiDriver.h"
#include "ui/backup.h"
#include "ui/pQuarvineZELBRIK.h"
#include "ui/sobre.h"
#include <algorithm>

// The main window's "About..." and "Backup...": a new dialog for each showing, held in its unit's
// global while shown, released through the loop afterwards, the main window dead to input meanwhile.

namespace {

// Main window client points.
POINT AboutLink() { return layout::Main().Centre("Label2"); }
POINT BackupButton() { return layout::Main().Centre("btnBackup"); }
POINT OptimizeButton() { return layout::Main().Centre("btnOtimizar"); }
POINT MinimizeMark() { return layout::Main().Centre("minimizar"); }
POINT CloseMark() { return layout::Main().Centre("fechar"); }

std::function<void()> ClickOnMain(POINT p)
{
    return [p] { ui::ClickAt(wndQuarvine->Handle(), p.x, p.y); };
}

// No dialog outlives its test, and the main window takes input again.
class Dialogs : public MainWindowTest {
protected:
    void TearDown() override
    {
        ui::Pump(50);
        EXPECT_EQ(nullptr, Form1);
        EXPECT_EQ(nullptr, Form2);
        EXPECT_TRUE(IsWindowEnabled(Main()));
        MainWindowTest::TearDown();
    }
};

bool OwnedByApplication(TComponent* c)
{
    const auto& all = Application.Components();
    return std::find(all.begin(), all.end(), c) != all.end();
}

// Opens the dialog from the main window twice; each time a new, centred dialog that only its "X"
// closes, without a word to the registry; the one before is gone by then.
template <class TDialog>
void OpenAndCloseTwice(TDialog*& global, POINT opener, POINT closeMark, SIZE size)
{
    RegistrySeam seam;
    HWND previous = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "opening " << round + 1);
        HWND shown = nullptr;
        ASSERT_TRUE(dialogs::WhileShown<TDialog>(global, ClickOnMain(opener), [&](TDialog& d) {
            shown = d.Handle();
            EXPECT_NE(previous, shown);
            EXPECT_TRUE(d.Modal());
            EXPECT_TRUE(OwnedByApplication(&d));
            // Its window belongs to the window it was opened from, which the window manager then
            // keeps it above.
            EXPECT_EQ(wndQuarvine->Handle(), GetWindow(d.Handle(), GW_OWNER));
            EXPECT_EQ(d.Handle(), GetActiveWindow());
            EXPECT_FALSE(IsWindowEnabled(wndQuarvine->Handle()));
            RECT r;
            GetWindowRect(d.Handle(), &r);
            EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - int(size.cx)) / 2), r.left);
            EXPECT_EQ(std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - int(size.cy)) / 2), r.top);
            ui::ClickAt(d.Handle(), closeMark);
            EXPECT_EQ(mrCancel, d.ModalResult());
        }));
        ui::PumpUntil([] { return GetActiveWindow() == wndQuarvine->Handle(); }, 10000);
        EXPECT_EQ(nullptr, global);
        EXPECT_FALSE(IsWindow(shown));
        EXPECT_TRUE(IsWindowEnabled(wndQuarvine->Handle()));
        EXPECT_EQ(wndQuarvine->Handle(), GetActiveWindow());
        if (previous) {
            EXPECT_FALSE(IsWindow(previous));
        }
        previous = shown;
    }
    EXPECT_TRUE(seam.Calls().empty()) << testing::PrintToString(seam.Trace());
}

}  // namespace

TEST_F(Dialogs, BackupOpensANewCentredRestoreDialogEachTime)
{
    const layout::FormLayout backup = layout::Backup();
    OpenAndCloseTwice(Form2, BackupButton(), backup.Centre("Label5"), backup.ClientSize());
    EXPECT_EQ(nullptr, Form1);
}

TEST_F(Dialogs, AboutOpensANewCentredAboutDialogEachTime)
{
    const layout::FormLayout about = layout::About();
    OpenAndCloseTwice(Form1, AboutLink(), about.Centre("Label5"), about.ClientSize());
    EXPECT_EQ(nullptr, Form2);
}

// The dialog is hidden and forgotten when its showing ends, and destroyed only once the loop
// handles the release it asked for.
TEST_F(Dialogs, TheDialogIsDestroyedByTheLoopAfterTheShowing)
{
    HWND shown = nullptr;
    TForm2* object = nullptr;
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(
        Form2,
        [&] {
            ShowDialog(Form2);
            EXPECT_EQ(nullptr, Form2);
            EXPECT_TRUE(IsWindow(shown));
            EXPECT_FALSE(IsWindowVisible(shown));
            EXPECT_TRUE(OwnedByApplication(object));
        },
        [&](TForm2& d) {
            shown = d.Handle();
            object = &d;
            EXPECT_EQ(&d, Form2);
            ui::ClickAt(d.Handle(), layout::Backup().Centre("Label5"));
        }));
    ui::Pump(50);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_FALSE(OwnedByApplication(object));
}

namespace {
// A dialog that cannot be shown modally: it makes itself visible first.
class ShownTooEarly : public TForm2 {
public:
    explicit ShownTooEarly(TComponent* owner) : TForm2(owner) { Show(); }
};
}  // namespace

TEST_F(Dialogs, AFailedShowingStillReleasesAndClearsThenReportsTheError)
{
    ShownTooEarly* global = nullptr;
    auto leftOver = [] {
        return std::count_if(Application.Components().begin(), Application.Components().end(),
                             [](TComponent* c) { return dynamic_cast<ShownTooEarly*>(c) != nullptr; });
    };
    ui::BoxCloser closer(VK_RETURN);
    Application.Guard([&] {
        ShowDialog(global);
        ADD_FAILURE() << "the showing should have raised";
    });
    // Released and forgotten before the error box, whose loop then destroyed it.
    EXPECT_EQ(nullptr, global);
    EXPECT_EQ(0, leftOver());
    ui::Pump(100);
    auto boxes = closer.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Quarvine Zelbrik!", boxes[0].caption);
    EXPECT_EQ("Cannot make a visible window modal.", boxes[0].text);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

// While a dialog is open none of the main window's controls reacts.
struct DeadClick {
    const char* what;
    POINT at;
};
std::vector<DeadClick> DeadClicks()
{
    return {{"About...", AboutLink()},      {"Backup...", BackupButton()}, {"Optimize...", OptimizeButton()},
            {"minimize", MinimizeMark()}, {"close", CloseMark()}};
}

template <class TDialog, class TOther>
void ExpectMainWindowDead(TDialog*& global, TOther*& other, POINT opener)
{
    ASSERT_TRUE(dialogs::WhileShown<TDialog>(global, ClickOnMain(opener), [&](TDialog& d) {
        for (const DeadClick& c : DeadClicks()) {
            SCOPED_TRACE(c.what);
            ui::ClickAt(wndQuarvine->Handle(), c.at);
            ui::Pump(100);
            EXPECT_EQ(&d, global);
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(mrNone, d.ModalResult());
            EXPECT_EQ(nullptr, other);
            EXPECT_FALSE(Application.Minimized());
            EXPECT_FALSE(Application.Terminated());
            EXPECT_FALSE(wndQuarvine->Timer1->Enabled());
            EXPECT_EQ("Status: Stopped.", wndQuarvine->txtStatus->Caption());
            EXPECT_TRUE(ui::FindMessageBoxes().empty());
        }
    }));
}

TEST_F(Dialogs, WhileAboutIsOpenTheMainWindowIgnoresClicks)
{
    ExpectMainWindowDead(Form1, Form2, AboutLink());
}

TEST_F(Dialogs, WhileRestoreIsOpenTheMainWindowIgnoresClicks)
{
    ExpectMainWindowDead(Form2, Form1, BackupButton());
}

// The run's timer ticks in the About dialog's loop, so a run can finish while the dialog is open.
TEST_F(Dialogs, ARunStartedBeforeAboutFinishesWhileItIsOpen)
{
    ui::BoxCloser closer(VK_RETURN);
    ui::ClickAt(Main(), OptimizeButton());
    // A click that starts no run is a fault (a broken button, a layout that moved it).
    ASSERT_TRUE(ui::PumpUntil([] { return !wndQuarvine->btnOtimizar->Enabled(); }, 10000))
        << "clicking \"Optimize...\" started no run";
    EXPECT_FALSE(wndQuarvine->btnBackup->Enabled());
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, ClickOnMain(AboutLink()), [&](TForm1& d) {
        EXPECT_TRUE(ui::PumpUntil(
            [] { return wndQuarvine->ProgressBar1->Position() == 100 && !wndQuarvine->Timer1->Enabled(); }, 30000));
        EXPECT_EQ("Status: Optimized!", wndQuarvine->txtStatus->Caption());
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(mrNone, d.ModalResult());
        // The main window is still dead to input, its buttons re-enabled underneath.
        EXPECT_FALSE(IsWindowEnabled(Main()));
        EXPECT_TRUE(wndQuarvine->btnOtimizar->Enabled());
        EXPECT_TRUE(wndQuarvine->btnBackup->Enabled());
        ui::ClickAt(d.Handle(), layout::About().Centre("Label5"));
    }));
    ui::Pump(100);
    EXPECT_EQ("Status: Optimized!", wndQuarvine->txtStatus->Caption());
    EXPECT_EQ(100, wndQuarvine->ProgressBar1->Position());
    EXPECT_TRUE(IsWindowEnabled(wndQuarvine->btnBackup->Handle()));
    EXPECT_EQ(regtest::Sz("Yes"),
              regtest::ReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
                                 "OptimizeComplete")
                  .data);
    EXPECT_TRUE(closer.Boxes().empty());
}

// Minimized and restored through the application's taskbar button while a dialog is open: both
// windows come back, and the input goes to the dialog, not to the disabled main window.
TEST_F(Dialogs, RestoredWithADialogOpenTheDialogTakesTheInput)
{
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, ClickOnMain(BackupButton()), [&](TForm2& d) {
        SendMessageW(Application.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ui::PumpUntil([&] { return Application.Minimized() && !d.Visible() && !wndQuarvine->Visible(); }, 10000);
        EXPECT_TRUE(Application.Minimized());
        EXPECT_FALSE(d.Visible());
        EXPECT_FALSE(wndQuarvine->Visible());
        SendMessageW(Application.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
        // The window manager's answers (mapping, activation) come in their own time.
        ui::PumpUntil([&] { return !Application.Minimized() && d.Visible() && GetActiveWindow() == d.Handle() &&
                                   GetFocus() == d.Button1->Handle(); }, 10000);
        EXPECT_FALSE(Application.Minimized());
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(wndQuarvine->Visible());
        EXPECT_EQ(d.Handle(), GetActiveWindow());
        EXPECT_EQ(d.Button1->Handle(), GetFocus());
        EXPECT_FALSE(IsWindowEnabled(Main()));
    }));
}
