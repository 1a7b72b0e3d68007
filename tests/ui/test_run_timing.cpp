// The optimization run driven by the real window timer and the message loop, as in the program:
// when the ticks land, that the run ends on its own, and what a failure repeating in every tick
// does while its error box is open.
#include "support/gtest.h"

#include "support/RunWindowTest.h"

namespace {

// Wide enough for a loaded machine: this checks the behaviour, it is no benchmark.
constexpr int kEarly = 400;   // a 500 ms timer never fires much sooner
constexpr int kLate = 1500;   // nor, on a busy machine, this much later
// The first tick also writes the copy of the original settings and flushes it to disk before its
// first procedure, which a disk busy with other tests can hold up for seconds.
constexpr int kCopyFlush = 2500;

class RunTiming : public RunWindowTest {
protected:
    // When the given event happened, in the order logged.
    std::vector<DWORD> TimesOf(const std::string& what) const
    {
        std::vector<DWORD> out;
        for (const runtest::Event& e : probe->Events())
            if (e.what == what) out.push_back(e.time);
        return out;
    }
    bool Idle() const { return !wndQuarvine->Timer1->Enabled(); }
};

TEST_F(RunTiming, FourTicksAboutHalfASecondApartEndTheRunAboutTwoSecondsAfterTheClick)
{
    Optimize();
    ASSERT_TRUE(ui::PumpUntil([this] { return Idle(); }, 8000)) << runtest::RunState();
    const std::vector<DWORD> click = TimesOf("disable btnOtimizar");
    const std::vector<DWORD> ticks = TimesOf("EnableBootDefrag");  // the first call of every tick
    const std::vector<DWORD> end = TimesOf("enable btnOtimizar");
    ASSERT_EQ(1u, click.size());
    ASSERT_EQ(4u, ticks.size());
    ASSERT_EQ(1u, end.size());
    DWORD previous = click[0];
    for (size_t i = 0; i < ticks.size(); ++i) {
        // Early against the click, not the tick before: a tick handled late on a loaded machine
        // is followed by one on time, closer to it than a period.
        EXPECT_GE(static_cast<int>(ticks[i] - click[0]), static_cast<int>(i + 1) * kEarly) << "tick " << i + 1;
        EXPECT_LE(static_cast<int>(ticks[i] - previous), i == 0 ? kLate + kCopyFlush : kLate) << "tick " << i + 1;
        previous = ticks[i];
    }
    const int total = static_cast<int>(end[0] - click[0]);
    EXPECT_GE(total, 4 * kEarly);
    EXPECT_LE(total, 4 * 500 + 2000 + kCopyFlush);
    EXPECT_LE(static_cast<int>(end[0] - ticks[3]), 400) << "the end belongs to the fourth tick";
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());

    // No fifth tick: nothing more reaches the registry or the window.
    const size_t calls = seam->Calls().size();
    ui::Pump(1500);
    EXPECT_EQ(calls, seam->Calls().size());
    EXPECT_EQ(28u, seam->ProcedureOpens().size());
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", runtest::RunState());
}

// A write that keeps failing: ticks go on inside the open error box, but the box is not repeated
// and the third failed tick stops the run, while the first box is still up.
TEST_F(RunTiming, RepeatedFailureShowsOneBoxAndStopsAfterThreeTicks)
{
    seam->RefuseWrite(settings::OnlyValueOf("AllowSaveSettings"));
    ui::BoxCloser closer(VK_RETURN, 4000);
    Optimize();
    ASSERT_TRUE(ui::PumpUntil([this] { return Idle() && ui::FindMessageBoxes().empty(); }, 12000))
        << runtest::RunState();
    const std::vector<DWORD> click = TimesOf("disable btnOtimizar");
    const std::vector<DWORD> stop = TimesOf("enable btnOtimizar");
    ASSERT_EQ(1u, click.size());
    ASSERT_EQ(1u, stop.size());
    const int stoppedAfter = static_cast<int>(stop[0] - click[0]);
    EXPECT_GE(stoppedAfter, 3 * kEarly);
    EXPECT_LE(stoppedAfter, 3500) << "stopped while the first box was still open";
    EXPECT_EQ(3u, TimesOf("EnableBootDefrag").size());
    EXPECT_EQ(3u, TimesOf("AllowSaveSettings").size());
    EXPECT_TRUE(TimesOf("DisableNetCrawling").empty());
    EXPECT_EQ("Status: Stopped: some settings could not be written. | bar 0 | default | off", runtest::RunState());

    ASSERT_EQ(1u, closer.Boxes().size());
    EXPECT_EQ("Failed to set data for '" + settings::OnlyValueOf("AllowSaveSettings") + "'", closer.Boxes()[0].text);
    EXPECT_EQ(1, closer.MaxOpenAtOnce());

    const size_t calls = seam->Calls().size();
    ui::Pump(1500);
    EXPECT_EQ(calls, seam->Calls().size()) << "no tick after the stop";
    EXPECT_TRUE(wndQuarvine->btnOtimizar->Enabled());
    EXPECT_TRUE(wndQuarvine->btnBackup->Enabled());
}

}  // namespace
