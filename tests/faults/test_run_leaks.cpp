// Fifty complete optimization runs in the main window, started by clicking "Optimize..." and
// driven by its timer: the process holds no more key handles, GDI or USER objects afterwards.
#include "support/gtest.h"

#include "platform/classlib/Forms.h"
#include "support/ExpectedSettings.h"
#include "support/LayoutPoints.h"
#include "support/MainWindowTest.h"
#include "support/ProcessObjects.h"
#include "support/RegistrySeam.h"
#include "support/UiDriver.h"
#include "ui/pQuarvineZELBRIK.h"

using namespace expectedsettings;

namespace {

class RunLeaks : public MainWindowTest {
protected:
    // One run from the click to its end; false if it did not end in time.
    bool CompleteRun()
    {
        ui::ClickAt(wndQuarvine->Handle(), layout::Main().Centre("btnOtimizar"));
        return ui::PumpUntil(
            [] {
                return wndQuarvine->btnOtimizar->Enabled() && !wndQuarvine->Timer1->Enabled() &&
                       wndQuarvine->ProgressBar1->Position() == 100;
            },
            20 * int(wndQuarvine->Timer1->Interval()) + 2000);
    }
};

TEST_F(RunLeaks, FiftyCompleteRunsLeaveNothingBehind)
{
    // The click starts a run, which disarms the button; one that starts none is a fault.
    ui::ClickAt(wndQuarvine->Handle(), layout::Main().Centre("btnOtimizar"));
    ASSERT_TRUE(ui::PumpUntil([] { return !wndQuarvine->btnOtimizar->Enabled(); }, 10000))
        << "clicking \"Optimize...\" started no run";
    ASSERT_TRUE(ui::PumpUntil([] { return wndQuarvine->btnOtimizar->Enabled(); }, 10000));

    // The runs are the program's own, clicks, ticks and all; only the period is shortened so
    // that fifty fit in a few seconds.
    wndQuarvine->Timer1->SetInterval(25);
    ASSERT_TRUE(CompleteRun()) << "warm-up run";  // caches, cursors, first-use resources
    const procobjects::Counts before = procobjects::Take();

    RegistrySeam seam;
    int runs = 0;
    for (int i = 0; i < 50; ++i) {
        PlantSentinels(Procedures()[2]);  // a NameSpace to delete now and then
        if (i % 5 == 0)
            regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Deep\\Er");
        ASSERT_TRUE(CompleteRun()) << "run " << i + 1;
        ++runs;
        ASSERT_EQ(0, seam.OpenHandles()) << "run " << i + 1;
    }
    EXPECT_EQ(50, runs);
    // Seven procedures, four ticks a run: every call went through the registry object.
    EXPECT_EQ(size_t(50 * 4 * 7), seam.ProcedureOpens().size());
    EXPECT_EQ(0, seam.StrayCloses());
    ui::Pump(100);
    procobjects::ExpectNothingLeft(before, "after fifty runs");
    EXPECT_TRUE(ui::FindMessageBoxes().empty());
}

}  // namespace
