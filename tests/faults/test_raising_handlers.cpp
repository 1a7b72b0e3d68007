// Errors raised where the system called the program (a window procedure painting, a callback of
// a window walk, the message-box hook) and where an error is already passing (a failed tick that stops the run): each
// reaches the error box or its caller, the program lives on, and nothing is left behind.
#include "support/gtest.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include "platform/classlib/Exception.h"
#include "platform/classlib/MessageBoxFit.h"
#include "platform/system/TaskWindows.h"
#include "support/MainWindowTest.h"
#include "support/ProcessObjects.h"
#include "support/ReplacedCall.h"

namespace {

// Allocations on one thread that fail on request; every other allocation is as usual.
std::atomic<DWORD> gFailingThread{0};
std::atomic<int> gAllocationsToFail{0};

bool FailThisAllocation()
{
    if (gAllocationsToFail.load() <= 0 || gFailingThread.load() != GetCurrentThreadId()) return false;
    return gAllocationsToFail.fetch_sub(1) > 0;
}

}  // namespace

// Never inlined: GCC, seeing free() inlined where the memory came from this operator new, takes
// the matched pair for a mismatched one (-Wmismatched-new-delete).
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (FailThisAllocation()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The next `count` allocations of this thread fail while it lives.
class FailingAllocations {
public:
    explicit FailingAllocations(int count)
    {
        gFailingThread = GetCurrentThreadId();
        gAllocationsToFail = count;
    }
    ~FailingAllocations() { gAllocationsToFail = 0; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// Font creation that the system refuses: the next `fontsToFail` ones, or all while `failAll`.
int gFontsToFail = 0;
bool gFailAllFonts = false;
HFONT WINAPI RefusingCreateFont(const LOGFONTW* lf)
{
    if (gFailAllFonts) return nullptr;
    if (gFontsToFail > 0) {
        --gFontsToFail;
        return nullptr;
    }
    return CreateFontIndirectW(lf);
}

class RefusedFonts {
public:
    RefusedFonts(int count, bool all)
    {
        gFontsToFail = count;
        gFailAllFonts = all;
    }
    ~RefusedFonts()
    {
        gFontsToFail = 0;
        gFailAllFonts = false;
    }
    RefusedFonts(const RefusedFonts&) = delete;
    RefusedFonts& operator=(const RefusedFonts&) = delete;

private:
    const ReplacedCall<&TSystemCalls::createFont> refusing_{&RefusingCreateFont};
};

// The window timer's stand-in: the run's timer is only marked armed, ticks come from the test.
UINT_PTR WINAPI FakeSetTimer(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }

class RaisingHandlers : public MainWindowTest {
protected:
    void SetUp() override
    {
        timers_.emplace(&FakeSetTimer);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        Screen.SetCursor(crDefault);
        MainWindowTest::TearDown();
        timers_.reset();
    }
    std::optional<ReplacedCall<&TSystemCalls::setTimer>> timers_;
    static TwndQuarvine& W() { return *wndQuarvine; }
    // The label's font is made again the next time it is needed.
    static void DropFont(TLabel& label) { label.Font().SetHeight(label.Font().Height()); }
};

// Painting raises (the system makes no font for a label): the error box says so, the window
// paints again once fonts are there, and the failed painting kept nothing.
TEST_F(RaisingHandlers, APaintingThatRaisesShowsTheErrorBoxAndLeaksNothing)
{
    TLabel& label = *W().txtStatus;
    // Once through, so that what the first failure sets up for good is not counted.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "counted round" : "warming round");
        // Counted with the label's font made, as it is again at the end.
        label.Invalidate();
        ui::Pump(100);
        ASSERT_NE(nullptr, label.Font().Handle());
        const procobjects::Counts before = procobjects::Take();
        ui::BoxCloser closer(VK_RETURN, 150);
        {
            RefusedFonts refused(1, false);
            DropFont(label);
            label.Invalidate();
            ASSERT_TRUE(ui::PumpUntil([&] { return closer.Boxes().size() >= 1 && gFontsToFail == 0; }, 20000))
                << "no error box";
            ASSERT_TRUE(ui::PumpUntil([&] { return ui::FindMessageBoxes().empty(); }, 20000));
        }
        const std::vector<ui::BoxInfo> boxes = closer.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Out of system resources.", boxes[0].text);
        EXPECT_EQ("Quarvine Zelbrik!", boxes[0].caption);
        EXPECT_TRUE(boxes[0].hasIcon);
        EXPECT_TRUE(IsWindow(Main()));
        EXPECT_TRUE(IsWindowVisible(Main()));
        // The label paints again (its font is back) and the process holds what it held.
        label.Invalidate();
        ui::Pump(200);
        EXPECT_NE(nullptr, label.Font().Handle());
        if (round) {
            procobjects::ExpectNothingLeft(before, "the failed painting left objects behind");
        }
    }
}

// The walk over the thread's windows runs in a callback of user32: no memory for its list is
// raised to the caller once the walk is over, with no window disabled.
TEST_F(RaisingHandlers, NoMemoryInTheWindowWalkIsRaisedAfterIt)
{
    ASSERT_TRUE(IsWindowEnabled(Main()));
    {
        FailingAllocations fail(1);
        EXPECT_THROW(DisableTaskWindows(nullptr), std::bad_alloc);
    }
    EXPECT_TRUE(IsWindowEnabled(Main())) << "disabled by a walk that failed";
    // The walk works again.
    const std::vector<HWND> disabled = DisableTaskWindows(nullptr);
    EXPECT_FALSE(IsWindowEnabled(Main()));
    EnableTaskWindows(disabled);
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

// The hook that fits every message box runs inside user32: with no memory for what it measures,
// the box still opens (as the system sized it) and the error goes to the error box.
TEST_F(RaisingHandlers, NoMemoryInTheMessageBoxHookReachesTheErrorBox)
{
    int pressed = 0;
    std::vector<ui::BoxInfo> boxes;
    {
        ui::BoxCloser closer(VK_RETURN, 150);
        {
            MessageBoxFit fit;
            FailingAllocations fail(1);
            pressed = MessageBoxW(nullptr, L"Fitted", L"A box", MB_OK);
        }
        ASSERT_TRUE(ui::PumpUntil([] { return ui::FindMessageBoxes().empty(); }, 20000));
        boxes = closer.Boxes();
    }
    EXPECT_EQ(IDOK, pressed);
    // The error box opens while the first box is being set up, before that one shows.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("std::bad_alloc.", boxes[0].text);
    EXPECT_EQ("Quarvine Zelbrik!", boxes[0].caption);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_EQ("Fitted", boxes[1].text);
    EXPECT_FALSE(Application.ErrorBoxOpen());
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_TRUE(IsWindow(Main()));
}

// With no memory left even for the error box's text, the guard gives the box up and returns:
// the program goes on.
TEST_F(RaisingHandlers, AGuardThatCannotShowItsBoxStillReturns)
{
    bool ran = false;
    {
        FailingAllocations fail(1000000);
        Application.Guard([&ran] {
            ran = true;
            throw EOutOfResources("Out of system resources");
        });
    }
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Application.ErrorBoxOpen());
    EXPECT_TRUE(IsWindow(Main()));
}

// The third failed tick in a row stops the run while its error is passing; here the stop cannot
// even show its status (no font for it): the run stops all the same and the error passes on.
TEST_F(RaisingHandlers, AStopThatRaisesWhileATicksErrorPassesStillStopsTheRun)
{
    Application.Guard([] { W().btnOtimizar->Click(); });
    ASSERT_TRUE(W().Timer1->Enabled()) << "the run did not start";
    int raised = 0;
    {
        RefusedFonts refused(0, true);
        DropFont(*W().txtStatus);
        for (int tick = 1; tick <= 3; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            ASSERT_TRUE(W().Timer1->Enabled()) << "stopped early";
            try {
                W().Timer1->OnTimer()(W().Timer1);
            } catch (const EOutOfResources&) {
                ++raised;
            }
        }
    }
    EXPECT_EQ(3, raised);
    EXPECT_FALSE(W().Timer1->Enabled()) << "the run goes on";
    EXPECT_TRUE(W().btnOtimizar->Enabled());
    EXPECT_TRUE(IsWindowEnabled(W().btnOtimizar->Handle()));
    EXPECT_TRUE(IsWindowEnabled(W().btnBackup->Handle()));
    EXPECT_EQ(crDefault, Screen.Cursor());
    EXPECT_EQ("Status: Stopped: some settings could not be written.", W().txtStatus->Caption());
    ui::Pump(100);
    EXPECT_TRUE(IsWindow(Main()));
}

}  // namespace
