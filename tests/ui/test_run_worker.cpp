// The registry work of a run's step runs beside the window, not in it: while the work is in hand
// the window answers, the bar holds and the status says "Status: Wait...", an error of the work
// still reaches the error box, and a close waits for the work before the program ends.
#include "support/gtest.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include "platform/system/Text.h"
#include "support/OriginalCopy.h"
#include "support/ReplacedCall.h"
#include "support/RunWindowTest.h"
#include "support/DialogDriver.h"
#include "support/LayoutPoints.h"
#include "ui/backup.h"
#include "ui/pQuarvineZELBRIK.h"

using runtest::kAllSeven;
using runtest::RunState;

namespace {

// A window that did the step's work itself would be deaf for seconds; a second is far from that
// and still passes on a loaded machine.
constexpr DWORD kAnswerBound = 1000;
constexpr DWORD kHoldLimit = 20000;  // a held step goes on after this, so that no case hangs

UINT_PTR WINAPI ArmedOnly(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }

// Holds the work that reaches the procedure's key (RemoveRemoteNamespaces's unless told) on the
// thread that does it, until released (or kHoldLimit passes).
class StepHold {
public:
    explicit StepHold(std::string procedure = "RemoveRemoteNamespaces")
        : procedure_(std::move(procedure)), reached_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StepHold() { Release(); }
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;

    void Install(RegistrySeam& seam)
    {
        seam.Refuse([this](const RegistrySeam::Call& c) {
            if (c.fn == RegistrySeam::Fn::CreateKeyEx && runtest::ProcedureOf(c.target) == procedure_ &&
                WaitForSingleObject(reached_.get(), 0) != WAIT_OBJECT_0) {
                SetEvent(reached_.get());
                WaitForSingleObject(release_.get(), kHoldLimit);
            }
            return LONG(ERROR_SUCCESS);
        });
    }
    bool Reached() const { return WaitForSingleObject(reached_.get(), 0) == WAIT_OBJECT_0; }
    void Release() { SetEvent(release_.get()); }

private:
    std::string procedure_;
    UniqueKernelHandle reached_, release_;
};

struct Ask {
    HWND window;
    DWORD ms;
    bool answered = false;
};

DWORD WINAPI AskNull(void* p)
{
    auto* a = static_cast<Ask*>(p);
    DWORD_PTR result = 0;
    a->answered = SendMessageTimeoutW(a->window, WM_NULL, 0, 0, SMTO_NORMAL, a->ms, &result) != 0;
    return 0;
}

// Whether `window` answers a WM_NULL sent from another thread within `ms`; this thread runs the
// message loop meanwhile, as the program's does.
bool AnswersFromAnotherThread(HWND window, DWORD ms)
{
    Ask ask{window, ms};
    UniqueKernelHandle thread(CreateThread(nullptr, 0, &AskNull, &ask, 0, nullptr));
    if (!thread) return false;
    ui::PumpUntil([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; }, int(ms) + 30000);
    WaitForSingleObject(thread.get(), INFINITE);
    return ask.answered;
}

class HeldStep : public RunWindowTest {
protected:
    void SetUp() override
    {
        timers_.emplace(&ArmedOnly);
        RunWindowTest::SetUp();
        hold.Install(*seam);
    }
    void TearDown() override
    {
        hold.Release();
        FinishRunWork();
        RunWindowTest::TearDown();
        timers_.reset();
    }
    std::optional<ReplacedCall<&TSystemCalls::setTimer>> timers_;
    // A tick as the armed timer delivers it, returning as the timer's handler does.
    static void DeliverTick()
    {
        TTimer& t = *wndQuarvine->Timer1;
        ASSERT_TRUE(t.Enabled());
        Application.Guard([&t] { t.OnTimer()(&t); });
    }
    void StartHeldStep()
    {
        Optimize();
        DeliverTick();
        ASSERT_TRUE(ui::PumpUntil([this] { return hold.Reached(); }, 20000)) << "the step never reached NameSpace";
    }

    StepHold hold;
};

TEST_F(HeldStep, TheBarHoldsAndTheStatusSaysWaitUntilTheStepsWorkIsDone)
{
    StartHeldStep();
    EXPECT_EQ("Status: Optimizing... | bar 0 | busy | armed", RunState()) << "the tick returned before its work was done";
    EXPECT_TRUE(wndQuarvine->RunWorkInHand());
    EXPECT_TRUE(AnswersFromAnotherThread(Main(), kAnswerBound));

    // Ticks meanwhile start nothing and say so.
    for (int tick = 2; tick <= 3; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        DeliverTick();
        ui::Pump(50);
        EXPECT_EQ("Status: Wait... | bar 0 | busy | armed", RunState());
        EXPECT_EQ((std::vector<std::string>{"EnableBootDefrag", "EnablePrefetch", "RemoveRemoteNamespaces"}),
                  probe->Procedures());
    }
    EXPECT_TRUE(AnswersFromAnotherThread(Main(), kAnswerBound));

    hold.Release();
    FinishRunWork();
    EXPECT_EQ("Status: Optimizing... | bar 25 | busy | armed", RunState());
    // The whole step ran before the bar moved.
    EXPECT_EQ(std::vector<std::string>(kAllSeven.begin(), kAllSeven.end()), probe->Procedures());
    for (const runtest::Event& e : probe->Events())
        EXPECT_NE(std::string::npos, e.state.find("| bar 0 |")) << e.what << " @ " << e.state;

    for (int step = 2; step <= 4; ++step) {
        TickThrough();
        EXPECT_EQ(25 * step, wndQuarvine->ProgressBar1->Position());
    }
    EXPECT_EQ("Status: Optimized! | bar 100 | default | off", RunState());
    EXPECT_EQ(28u, seam->ProcedureOpens().size());
    EXPECT_EQ(0, seam->OpenHandles());
}

// A refused write in a step's work is reported when the work is done, in the one error box, with
// its own message; the bar stays and the next tick starts a step again.
TEST_F(HeldStep, ARefusedWriteOfTheWorkGoesToTheErrorBox)
{
    seam->RefuseWrite(settings::OnlyValueOf("AllowSaveSettings"));
    ui::BoxCloser closer(VK_RETURN, 150);
    StartHeldStep();
    DeliverTick();
    EXPECT_EQ("Status: Wait... | bar 0 | busy | armed", RunState());
    hold.Release();
    FinishRunWork();
    ui::Pump(300);
    ASSERT_EQ(1u, closer.Boxes().size());
    EXPECT_EQ("Failed to set data for '" + settings::OnlyValueOf("AllowSaveSettings") + "'", closer.Boxes()[0].text);
    EXPECT_EQ("Quarvine Zelbrik!", closer.Boxes()[0].caption);
    EXPECT_EQ("Status: Optimizing... | bar 0 | busy | armed", RunState());
    EXPECT_EQ((std::vector<std::string>{"EnableBootDefrag", "EnablePrefetch", "RemoveRemoteNamespaces",
                                        "DisableStillImageService", "AllowSaveSettings"}),
              probe->Procedures());
    EXPECT_EQ(0, seam->OpenHandles());
    probe->Clear();
    TickThrough();
    EXPECT_EQ(std::vector<std::string>(kAllSeven.begin(), kAllSeven.end()).front(), probe->Procedures().front())
        << "the next tick starts over from the first group";
}

// A close of the main window while the Restore dialog's work is in hand (the taskbar's Close, say)
// leaves the program open: the work ends and its box is shown.
class HeldRestore : public RunWindowTest {
protected:
    void SetUp() override
    {
        RunWindowTest::SetUp();
        hold.Install(*seam);
    }
    void TearDown() override
    {
        hold.Release();
        RunWindowTest::TearDown();
    }
    StepHold hold{"EnableBootDefrag"};  // RestoreBootDefrag opens the same key first
};

TEST_F(HeldRestore, AMainWindowCloseWaitsForTheRestoresWork)
{
    ui::BoxCloser closer(VK_RETURN);
    ASSERT_TRUE(dialogs::WhileShown<TForm2>(Form2, [] { Click(*wndQuarvine->btnBackup); }, [&](TForm2& d) {
        ui::ClickAt(d.Handle(), layout::Backup().Centre("Button1"));
        ASSERT_TRUE(ui::PumpUntil([this] { return hold.Reached(); }, 20000)) << "the restore never reached its key";
        EXPECT_TRUE(d.RestoreInHand());
        SendMessageW(Main(), WM_CLOSE, 0, 0);
        ui::Pump(100);
        EXPECT_FALSE(Application.Terminated());
        EXPECT_TRUE(IsWindowVisible(Main()));
        hold.Release();
        EXPECT_TRUE(ui::PumpUntil([&] { return !d.RestoreInHand() && !closer.Boxes().empty() &&
                                               ui::FindMessageBoxes().empty(); },
                                  30000));
    }));
    ASSERT_EQ(1u, closer.Boxes().size());
    EXPECT_EQ("Restored!", closer.Boxes()[0].text);
    EXPECT_FALSE(Application.Terminated());
}

// The program itself, over a NameSpace subtree large enough that its deletion takes seconds.
constexpr int kKeys = 10000;
constexpr int kShown = 30000;

class LargeSubtree : public ::testing::Test {
protected:
    void SetUp() override
    {
        copytest::Remove();
        Clear();
        HKEY guid = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid1).c_str(),
                                                 0, nullptr, 0, KEY_ALL_ACCESS | regtest::NativeView(), nullptr, &guid, nullptr));
        for (int i = 0; i < kKeys; ++i) {
            HKEY k = nullptr;
            if (RegCreateKeyExA(guid, ("K" + std::to_string(i)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | regtest::NativeView(),
                                nullptr, &k, nullptr) == ERROR_SUCCESS)
                RegCloseKey(k);
        }
        RegCloseKey(guid);
        ASSERT_EQ(DWORD(kKeys), Subkeys());
        regtest::CreateKey(HKEY_LOCAL_MACHINE, expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid2 + "\\Inner");
        regtest::DeleteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsMftZoneReservation");
    }
    void TearDown() override
    {
        Clear();
        copytest::Remove();
    }
    static void Clear()
    {
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid1);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid2);
    }
    // Subkeys of the first NameSpace subtree; ~0 once it is gone.
    static DWORD Subkeys()
    {
        HKEY k = nullptr;
        const std::string path = expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid1;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | regtest::NativeView(), &k) != ERROR_SUCCESS) return ~0u;
        DWORD n = 0;
        RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(k);
        return n;
    }
    // The program's window, once "Optimize..." was pressed and the deletion has begun.
    static HWND StartTheDeletion(ui::Program& program)
    {
        HWND w = program.WaitForWindow(kShown);
        if (!w) return nullptr;
        ui::ClickAt(w, layout::Main().Centre("btnOtimizar"));
        return ui::PumpUntil([] { return Subkeys() != DWORD(kKeys); }, 120000) ? w : nullptr;
    }
    // The whole step was done before the exit: both subtrees, and the groups after them.
    static void ExpectTheWholeStepDone()
    {
        EXPECT_EQ(~0u, Subkeys());
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, expectedsettings::kNameSpace + "\\" + expectedsettings::kGuid2));
        EXPECT_EQ((regtest::Value{REG_DWORD, regtest::Dword(3)}),
                  regtest::ReadValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsMftZoneReservation"));
    }
    static HWND OptimizeButton(HWND window)
    {
        for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        {
            wchar_t text[64];
            if (Narrow(text, GetWindowTextW(h, text, 64)) == "Optimize...") return h;
        }
        return nullptr;
    }
    // Sends WM_NULL over and over until `done()` holds or `timeoutMs` pass; the longest wait for
    // an answer, in ms (the whole time when one never came).
    static DWORD LongestWait(HWND window, const std::function<bool()>& done, int timeoutMs)
    {
        DWORD longest = 0;
        const DWORD start = GetTickCount();
        while (!done() && int(GetTickCount() - start) < timeoutMs) {
            const DWORD sent = GetTickCount();
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) && IsWindow(window))
                return 60000;
            longest = std::max(longest, GetTickCount() - sent);
            Sleep(1);
        }
        return longest;
    }
};

TEST_F(LargeSubtree, TheWindowAnswersThroughoutARunOverIt)
{
    ui::Program program;
    ASSERT_TRUE(program.Started());
    HWND w = program.WaitForWindow(kShown);
    ASSERT_NE(nullptr, w);
    HWND optimize = OptimizeButton(w);
    ASSERT_NE(nullptr, optimize);
    ui::ClickAt(w, layout::Main().Centre("btnOtimizar"));
    ASSERT_TRUE(ui::PumpUntil([&] { return !IsWindowEnabled(optimize); }, 10000)) << "the click started no run";
    const DWORD longest = LongestWait(w, [&] { return IsWindowEnabled(optimize) != FALSE; }, 180000);
    RecordProperty("longest_wait_ms", int(longest));
    std::printf("longest wait for WM_NULL during the run over %d keys: %u ms\n", kKeys, unsigned(longest));
    EXPECT_TRUE(IsWindowEnabled(optimize)) << "the run did not end";
    EXPECT_LT(longest, kAnswerBound);
    EXPECT_EQ(~0u, Subkeys()) << "the subtree is gone";
    ui::ClickAt(w, layout::Main().At("fechar", 8, 12));
    EXPECT_EQ(0, program.WaitForExit(15000));
}

TEST_F(LargeSubtree, ACloseDuringItsDeletionWaitsForTheStepThenEndsTheProgram)
{
    ui::Program program;
    ASSERT_TRUE(program.Started());
    HWND w = StartTheDeletion(program);
    ASSERT_NE(nullptr, w) << "no window, or the deletion never began";
    ui::ClickAt(w, layout::Main().At("fechar", 8, 12));
    const DWORD longest = LongestWait(w, [&] { return !IsWindow(w); }, 180000);
    EXPECT_EQ(0, program.WaitForExit(30000));
    EXPECT_LT(longest, kAnswerBound) << "the window went deaf while it waited";
    ExpectTheWholeStepDone();
}

// Closes from outside the program go the same way as the banner's close mark: the window
// answers while the step's work ends, then the program ends.
struct OutsideClose {
    const char* what;
    UINT msg;
    WPARAM wp;
};
void PrintTo(const OutsideClose& c, std::ostream* os) { *os << c.what; }
class OutsideCloses : public LargeSubtree, public testing::WithParamInterface<OutsideClose> {};

TEST_P(OutsideCloses, DuringTheDeletionWaitForTheStepThenEndTheProgram)
{
    ui::Program program;
    ASSERT_TRUE(program.Started());
    HWND w = StartTheDeletion(program);
    ASSERT_NE(nullptr, w) << "no window, or the deletion never began";
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(w, GetParam().msg, GetParam().wp, 0, SMTO_NORMAL, 60000, &result));
    // Then a minimize from the desktop: a window that waits for the work in its message loop
    // takes it while the subtree is still being deleted (one that waits outside it answers only
    // what is sent to it, and neither paints nor takes input).
    ASSERT_TRUE(PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    DWORD longest = 0;
    bool hiddenWhileThere = false;
    for (const DWORD start = GetTickCount(); IsWindow(w) && GetTickCount() - start < 180000; Sleep(1)) {
        if (!IsWindowVisible(w) && Subkeys() != ~0u) hiddenWhileThere = true;
        const DWORD sent = GetTickCount();
        if (SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) || !IsWindow(w))
            longest = std::max(longest, GetTickCount() - sent);
    }
    EXPECT_EQ(0, program.WaitForExit(30000));
    EXPECT_LT(longest, kAnswerBound) << "the window went deaf while it waited";
    EXPECT_TRUE(hiddenWhileThere) << "the window took no input while the step's work went on";
    ExpectTheWholeStepDone();
}

INSTANTIATE_TEST_SUITE_P(Ways, OutsideCloses,
                         testing::Values(OutsideClose{"WmClose", WM_CLOSE, 0},
                                         // Alt+F4, the window menu's and the taskbar entry's Close
                                         OutsideClose{"SystemClose", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const testing::TestParamInfo<OutsideClose>& i) { return i.param.what; });

}  // namespace
