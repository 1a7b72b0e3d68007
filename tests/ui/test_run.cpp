// The optimization run on the real main window and the real registry of the test prefix. Ticks
// are handed to the timer's handler the way the window timer does (through the event guard), so
// each test decides exactly when a tick happens; the timer itself is only marked armed.
#include "support/gtest.h"
#include "platform/system/Handles.h"

#include "engine/Catalogue.h"
#include "support/ExpectedSettings.h"
#include <optional>
#include "support/ReplacedCall.h"
#include "support/RunWindowTest.h"
#include "support/DialogDriver.h"
#include "ui/sobre.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using regtest::Dword;
using regtest::Sz;
using regtest::Value;
using runtest::kAllSeven;
using runtest::RunProbe;

namespace {

const std::string kNameSpace = settings::NameSpaceKey();
const std::string kGuid1 = settings::DeletedSubkey(0);
const std::string kGuid2 = settings::DeletedSubkey(1);
const char kOptimized[] = "Status: Optimized!";
const char kPartly[] = "Status: Partly optimized: access to some settings was refused.";
const char kStopped[] = "Status: Stopped: some settings could not be written.";

// Every value a tweak writes, with what one application of all groups leaves there.
struct WrittenValue {
    HKEY root;
    std::string path, name;
    Value after;
};
const std::vector<WrittenValue>& TweakValues()
{
    static const std::vector<WrittenValue> all = [] {
        std::vector<WrittenValue> out;
        for (const settings::Procedure* p : settings::Tweaks())
            for (const settings::Setting& v : p->values)
                out.push_back({p->root, settings::KeyPath(*p), v.name, expectedsettings::After(v)});
        return out;
    }();
    return all;
}

void DeleteValue(HKEY root, const std::string& path, const std::string& name)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | regtest::NativeView(), &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, name.c_str());
    RegCloseKey(k);
}

// Everything below the seven tweak keys, comparable.
std::string TweakSnapshot()
{
    std::string all;
    for (const settings::Procedure* p : settings::Tweaks())
        all += settings::RootedKey(*p) + ":\n" + regtest::Snapshot(p->root, settings::KeyPath(*p)) + "\n";
    return all;
}

// The window timer's stand-in: it marks the timer armed and records each arming, or refuses.
bool gRefuseTimers = false;
UINT_PTR WINAPI FakeSetTimer(HWND, UINT_PTR id, UINT, TIMERPROC)
{
    if (gRefuseTimers) return 0;
    if (RunProbe* p = RunProbe::Active()) p->Note("arm");
    return id;
}

class RunTest : public RunWindowTest {
protected:
    void SetUp() override
    {
        ResetRegistry();
        gRefuseTimers = false;
        timers_.emplace(&FakeSetTimer);
        RunWindowTest::SetUp();
    }
    void TearDown() override
    {
        RunWindowTest::TearDown();
        timers_.reset();
    }
    std::optional<ReplacedCall<&TSystemCalls::setTimer>> timers_;

    // Leaves none of the tweaks' values, and NameSpace with both subkeys (one with a subtree)
    // beside one that no procedure deletes.
    static void ResetRegistry()
    {
        for (const WrittenValue& v : TweakValues()) DeleteValue(v.root, v.path, v.name);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
        regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Nested\\Deeper");
        regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2);
        regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Kept}");
    }

    static TwndQuarvine& W() { return *wndQuarvine; }
    // One tick, delivered as the armed window timer delivers it, its registry work let finish.
    static void Tick()
    {
        ASSERT_TRUE(W().Timer1->Enabled()) << "a tick needs an armed timer";
        TickThrough();
    }
    static void SetBox(TCheckBox& box, bool checked)
    {
        if (box.Checked() != checked) Click(box);
        ASSERT_EQ(checked, box.Checked());
    }
    static TCheckBox& BoxNamed(const std::string& name)
    {
        for (TCheckBox* b : {W().cDefrag, W().cPrefetch, W().cBoot, W().cCache})
            if (b->Name() == name) return *b;
        throw std::logic_error("no box " + name);
    }
    // Both buttons as the user meets them: the flag and the child window.
    static void ExpectButtons(bool enabled)
    {
        for (TButton* b : {W().btnOtimizar, W().btnBackup}) {
            EXPECT_EQ(enabled, b->Enabled()) << b->Name();
            EXPECT_EQ(enabled, IsWindowEnabled(b->Handle()) != FALSE) << b->Name();
        }
    }
    // The cursor the window shows under the pointer, over the status line.
    static HCURSOR ShownCursor()
    {
        return ui::CursorAt(W().Handle(), W().txtStatus->Left() + 5, W().txtStatus->Top() + 5);
    }
    static void ExpectIdle(const std::string& status, int position)
    {
        EXPECT_EQ(status + " | bar " + std::to_string(position) + " | default | off", runtest::RunState());
        ExpectButtons(true);
    }
    static void ExpectRunning(const std::string& status, int position)
    {
        EXPECT_EQ(status + " | bar " + std::to_string(position) + " | busy | armed", runtest::RunState());
        ExpectButtons(false);
    }
    // The events of a run's end, in their order: status first, backup before optimize, and the
    // cursor and timer reset after both.
    static std::vector<std::string> EndLines(const std::string& status)
    {
        return {"enable btnBackup @ " + status + " | bar 100 | busy | armed",
                "enable btnOtimizar @ " + status + " | bar 100 | busy | armed"};
    }
};

TEST_F(RunTest, AllBoxesFourTicksOfSevenCallsInOrderAndTheRegistryAsOneApplication)
{
    Optimize();
    // The start: no registry, no boxes, the buttons in order, the bar reset before arming.
    EXPECT_THAT(probe->Lines(), ElementsAre("disable btnOtimizar @ Status: Wait... | bar 0 | busy | off",
                                            "disable btnBackup @ Status: Wait... | bar 0 | busy | off",
                                            "arm @ Status: Wait... | bar 0 | busy | armed"));
    EXPECT_TRUE(seam->Calls().empty());
    ExpectRunning("Status: Wait...", 0);
    EXPECT_EQ(CursorHandle(crHourGlass), ShownCursor());

    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        probe->Clear();
        Tick();
        std::vector<std::string> lines;
        for (const char* p : kAllSeven)
            lines.push_back(std::string(p) + " @ Status: Optimizing... | bar " + std::to_string(25 * (tick - 1)) +
                            " | busy | armed");
        if (tick == 4) {
            for (const std::string& l : EndLines(kOptimized)) lines.push_back(l);
            ExpectIdle(kOptimized, 100);
        } else {
            ExpectRunning("Status: Optimizing...", 25 * tick);
        }
        EXPECT_EQ(lines, probe->Lines());
    }
    EXPECT_EQ(CursorHandle(crDefault), ShownCursor());
    EXPECT_EQ(28u, seam->ProcedureOpens().size());
    EXPECT_EQ(0, seam->OpenHandles());

    for (const WrittenValue& v : TweakValues())
        EXPECT_EQ(v.after, regtest::ReadValue(v.root, v.path, v.name)) << v.name;
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
    EXPECT_THAT(regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace), ElementsAre("{Kept}"));

    // Four ticks leave the registry as applying every group once does.
    const std::string afterRun = TweakSnapshot();
    ResetRegistry();
    for (const OptionGroup& g : OptionGroups())
        for (const RegistrySetting& s : g.settings) ApplySetting(s);
    EXPECT_EQ(TweakSnapshot(), afterRun);
}

// Which boxes are ticked decides which procedures each tick calls, in the fixed group order.
struct TickedCase {
    const char* name;
    std::vector<const char*> ticked;
    std::vector<std::string> perTick;
};
class TickedBoxes : public RunTest, public ::testing::WithParamInterface<TickedCase> {};

TEST_P(TickedBoxes, EachTickCallsTheTickedGroupsInGroupOrder)
{
    for (TCheckBox* b : {W().cDefrag, W().cPrefetch, W().cCache, W().cBoot}) SetBox(*b, false);
    for (const char* name : GetParam().ticked) SetBox(BoxNamed(name), true);
    const std::string before = TweakSnapshot();
    seam->ClearLog();
    Optimize();
    for (int tick = 1; tick <= 4; ++tick) {
        probe->Clear();
        Tick();
        EXPECT_EQ(GetParam().perTick, probe->Procedures()) << "tick " << tick;
        EXPECT_EQ(25 * tick, W().ProgressBar1->Position());
    }
    ExpectIdle(kOptimized, 100);
    if (GetParam().perTick.empty()) {
        EXPECT_TRUE(seam->Calls().empty()) << "no registry access at all";
        EXPECT_EQ(before, TweakSnapshot());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, TickedBoxes,
    ::testing::Values(
        // cBoot stands below cCache on the window, yet its group runs first.
        TickedCase{"BootAndCache", {"cCache", "cBoot"},
                   {"RemoveRemoteNamespaces", "DisableStillImageService", "AllowSaveSettings",
                    "DisableNetCrawling", "EnlargeMftZone"}},
        TickedCase{"None", {}, {}},
        TickedCase{"PrefetchAndDefrag", {"cPrefetch", "cDefrag"}, {"EnableBootDefrag", "EnablePrefetch"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A box changed during a run counts from the next tick on; nothing is latched at the click.
struct ChangeCase {
    const char* box;
    const char* checkedInTick;  // 'x' ticked, '.' unticked, set by a click just before that tick
    std::vector<std::string> procedures;
};
class BoxChangedDuringRun : public RunTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BoxChangedDuringRun, GroupRunsInExactlyTheTicksItsBoxIsTicked)
{
    const ChangeCase& c = GetParam();
    Optimize();
    for (int tick = 0; tick < 4; ++tick) {
        SetBox(BoxNamed(c.box), c.checkedInTick[tick] == 'x');
        Tick();
    }
    ExpectIdle(kOptimized, 100);
    const int times = static_cast<int>(std::count(c.checkedInTick, c.checkedInTick + 4, 'x'));
    const std::vector<std::string> calls = probe->Procedures();
    for (const char* p : kAllSeven) {
        const bool inGroup = std::find(c.procedures.begin(), c.procedures.end(), p) != c.procedures.end();
        EXPECT_EQ(inGroup ? times : 4, std::count(calls.begin(), calls.end(), p)) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, BoxChangedDuringRun,
    ::testing::Values(
        ChangeCase{"cCache", "x...",
                   {"DisableStillImageService", "AllowSaveSettings", "DisableNetCrawling", "EnlargeMftZone"}},
        ChangeCase{"cDefrag", ".xxx", {"EnableBootDefrag"}},
        ChangeCase{"cBoot", "xx.x", {"RemoveRemoteNamespaces"}},
        ChangeCase{"cPrefetch", "....", {"EnablePrefetch"}}),
    [](const auto& info) { return std::string(info.param.box); });

TEST_F(RunTest, SecondRunStartsOverFromZero)
{
    Optimize();
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
    probe->Clear();
    Optimize();
    // The buttons go off while the bar still shows the last run; it is reset before arming.
    EXPECT_THAT(probe->Lines(), ElementsAre("disable btnOtimizar @ Status: Wait... | bar 100 | busy | off",
                                            "disable btnBackup @ Status: Wait... | bar 100 | busy | off",
                                            "arm @ Status: Wait... | bar 0 | busy | armed"));
    ExpectRunning("Status: Wait...", 0);
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
    EXPECT_EQ(56u, seam->ProcedureOpens().size());
}

// "Optimize..." has the focus when its click disables it: the window keeps the focus, so that the
// keyboard works during the run; a control the user moves the focus to meanwhile keeps it.
TEST_F(RunTest, TheKeyboardWorksDuringAndAfterARun)
{
    Optimize();
    ExpectRunning("Status: Wait...", 0);
    EXPECT_EQ(Main(), GetFocus()) << "the focus went with the disabled button";
    // During the run Tab reaches the first box, and Space ticks and unticks it.
    ui::PressKey(VK_TAB);
    EXPECT_EQ(W().cDefrag->Handle(), GetFocus());
    ui::PressKey(VK_SPACE);
    EXPECT_FALSE(W().cDefrag->Checked());
    ui::PressKey(VK_SPACE);
    EXPECT_TRUE(W().cDefrag->Checked());
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
    EXPECT_EQ(W().cDefrag->Handle(), GetFocus());

    // Started again from the keyboard: the focus is the window's during the run, and the
    // button's again at its end, so the same key starts the next run.
    for (int i = 0; i < 4; ++i) ui::PressKey(VK_TAB);
    ASSERT_EQ(W().btnOtimizar->Handle(), GetFocus());
    ui::PressKey(VK_RETURN);
    ExpectRunning("Status: Wait...", 0);
    EXPECT_EQ(Main(), GetFocus());
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
    EXPECT_EQ(W().btnOtimizar->Handle(), GetFocus());
    ui::PressKey(VK_SPACE);
    ExpectRunning("Status: Wait...", 0);
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
    ASSERT_EQ(W().btnOtimizar->Handle(), GetFocus());
    // Tab and Shift+Tab go on from there.
    ui::PressKey(VK_TAB);
    EXPECT_EQ(W().btnBackup->Handle(), GetFocus());
    INPUT in[6]{};
    for (INPUT& k : in) k.type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_SHIFT;
    in[1].ki.wVk = VK_TAB;
    in[2].ki.wVk = VK_TAB;
    in[2].ki.dwFlags = KEYEVENTF_KEYUP;
    in[3].ki.wVk = VK_TAB;
    in[4].ki.wVk = VK_TAB;
    in[4].ki.dwFlags = KEYEVENTF_KEYUP;
    in[5].ki.wVk = VK_SHIFT;
    in[5].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(6, in, sizeof(INPUT));
    ui::Pump(50);
    EXPECT_EQ(W().cBoot->Handle(), GetFocus());
}

// A run started with the mouse: at its end "Optimize..." has the focus it had when it was
// clicked, so Space and Enter press it again; when the run ends while the About dialog is open,
// the button takes the focus once the dialog has closed.
TEST_F(RunTest, AfterARunStartedByAClickTheKeysPressOptimizeAgain)
{
    for (WORD key : {VK_SPACE, VK_RETURN}) {
        SCOPED_TRACE(key == VK_SPACE ? "Space" : "Enter");
        Optimize();
        ExpectRunning("Status: Wait...", 0);
        for (int i = 0; i < 4; ++i) Tick();
        ExpectIdle(kOptimized, 100);
        EXPECT_EQ(W().btnOtimizar->Handle(), GetFocus());
        ui::PressKey(key);
        ExpectRunning("Status: Wait...", 0);
        for (int i = 0; i < 4; ++i) Tick();
        ExpectIdle(kOptimized, 100);
    }

    Optimize();
    ExpectRunning("Status: Wait...", 0);
    ASSERT_TRUE(dialogs::WhileShown<TForm1>(Form1, [&](TForm1& d) {
        for (int i = 0; i < 4; ++i) Tick();
        ExpectIdle(kOptimized, 100);
        EXPECT_EQ(d.Handle(), GetActiveWindow()) << "the end of the run took the input from the dialog";
        d.Close();
    }));
    ui::Pump(100);
    EXPECT_EQ(Main(), GetActiveWindow());
    EXPECT_EQ(W().btnOtimizar->Handle(), GetFocus());
    ui::PressKey(VK_SPACE);
    ExpectRunning("Status: Wait...", 0);
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
}

// A refused write ends its tick at the failing procedure; the error box shows it and the next
// tick starts over from the first group.
TEST_F(RunTest, RefusedWriteStopsTheTickAndTheNextStartsFromTheFirstGroup)
{
    Optimize();
    Tick();
    bool refuse = true;
    seam->Refuse([&refuse](const RegistrySeam::Call& c) {
        return refuse && c.fn == RegistrySeam::Fn::SetValueEx && c.name == settings::OnlyValueOf("AllowSaveSettings")
                   ? LONG(ERROR_ACCESS_DENIED)
                   : LONG(ERROR_SUCCESS);
    });
    probe->Clear();
    seam->ClearLog();
    {
        ui::BoxCloser closer(VK_RETURN, 150);
        Tick();
        ui::Pump(300);
        ASSERT_EQ(1u, closer.Boxes().size());
        const ui::BoxInfo box = closer.Boxes()[0];
        EXPECT_EQ("Quarvine Zelbrik!", box.caption);
        EXPECT_EQ("Failed to set data for '" + settings::OnlyValueOf("AllowSaveSettings") + "'", box.text) << "ends in a quote: no full stop";
        EXPECT_TRUE(box.hasIcon);
        EXPECT_THAT(box.buttons, ElementsAre("OK"));
    }
    EXPECT_THAT(probe->Procedures(), ElementsAre("EnableBootDefrag", "EnablePrefetch", "RemoveRemoteNamespaces",
                                                 "DisableStillImageService", "AllowSaveSettings"));
    for (const RegistrySeam::Call& c : seam->CallsOf(RegistrySeam::Fn::SetValueEx))
        EXPECT_NE(settings::OnlyValueOf("DisableNetCrawling"), c.name) << "nothing after the failing write";
    EXPECT_EQ(0, seam->OpenHandles());
    ExpectRunning("Status: Optimizing...", 25);

    refuse = false;
    for (int tick = 3; tick <= 5; ++tick) {
        probe->Clear();
        Tick();
        EXPECT_THAT(probe->Procedures(), ElementsAreArray(kAllSeven)) << "tick " << tick;
    }
    ExpectIdle(kOptimized, 100);
}

// Three failed ticks in a row stop the run; a completed tick in between starts the count again.
struct FailureCase {
    const char* name;
    const char* ticks;  // 'F' a tick whose write is refused, 'S' a clean one
    const char* status;
    int position;
};
class FailedTicks : public RunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedTicks, ThreeInARowStopTheRun)
{
    const FailureCase& c = GetParam();
    bool refuse = false;
    seam->Refuse([&refuse](const RegistrySeam::Call& call) {
        return refuse && call.fn == RegistrySeam::Fn::SetValueEx && call.name == settings::OnlyValueOf("AllowSaveSettings")
                   ? LONG(ERROR_ACCESS_DENIED)
                   : LONG(ERROR_SUCCESS);
    });
    Optimize();
    ui::BoxCloser closer(VK_RETURN, 100);
    const std::string ticks = c.ticks;
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        ASSERT_TRUE(W().Timer1->Enabled()) << "still running before this tick";
        refuse = ticks[i] == 'F';
        probe->Clear();
        Tick();
        ui::Pump(250);
    }
    const std::string last = probe->Lines().empty() ? "" : probe->Lines().back();
    ExpectIdle(c.status, c.position);
    if (std::string(c.status) == kStopped) {
        // Read in full inside the panel.
        EXPECT_LE(W().txtStatus->Left() + W().txtStatus->Width(), W().ClientWidth() - 2);
        // The same end as a completed run, under its own status, and the bar stays where it was.
        EXPECT_EQ("enable btnOtimizar @ " + std::string(kStopped) + " | bar " + std::to_string(c.position) +
                      " | busy | armed",
                  last);
        // A new run can be started and starts from scratch.
        refuse = false;
        Optimize();
        ExpectRunning("Status: Wait...", 0);
        for (int i = 0; i < 4; ++i) Tick();
        ExpectIdle(kOptimized, 100);
    }
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 'F'), static_cast<long>(closer.Boxes().size()));
}

INSTANTIATE_TEST_SUITE_P(Run, FailedTicks,
                         ::testing::Values(FailureCase{"ThreeAtOnce", "FFF", kStopped, 0},
                                           FailureCase{"AfterTwoGoodTicks", "SSFFF", kStopped, 50},
                                           FailureCase{"InterruptedTwice", "FFSFFSSS", kOptimized, 100},
                                           FailureCase{"TwoBeforeTheLast", "SSSFFS", kOptimized, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the rights for machine-wide keys only the two per-user settings are written, and the
// end says so instead of claiming a full optimization.
TEST_F(RunTest, RefusedMachineKeysWriteTheUserSettingsAndEndPartly)
{
    const std::string machineBefore = regtest::Snapshot(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet") +
                                      regtest::Snapshot(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft");
    seam->RefuseOpensUnder(HKEY_LOCAL_MACHINE);
    Optimize();
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kPartly, 100);
    // The longer status still reads in full inside the panel.
    EXPECT_LE(W().txtStatus->Left() + W().txtStatus->Width(), W().ClientWidth() - 2);
    if (const char* shot = getenv("QZ_SHOT")) {  // a picture of the end, to look at by hand
        ui::Pump(100);
        ui::Capture(W().Handle()).SaveBmp(shot);
    }
    EXPECT_EQ(28u, seam->ProcedureOpens().size()) << "every procedure still asked for its key";
    for (const WrittenValue& v : TweakValues()) {
        const bool user = v.root == HKEY_CURRENT_USER;
        EXPECT_EQ(user ? v.after : Value{}, regtest::ReadValue(v.root, v.path, v.name)) << v.name;
    }
    EXPECT_EQ(machineBefore, regtest::Snapshot(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet") +
                                 regtest::Snapshot(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft"));
}

// One refused key anywhere in a run is enough for the partial end; the next run judges itself.
TEST_F(RunTest, PartialEndCountsOnlyTheRunItBelongsTo)
{
    bool refuse = false;
    seam->Refuse([&refuse](const RegistrySeam::Call& c) {
        return refuse && c.fn == RegistrySeam::Fn::CreateKeyEx && runtest::ProcedureOf(c.target) == "EnlargeMftZone"
                   ? LONG(ERROR_ACCESS_DENIED)
                   : LONG(ERROR_SUCCESS);
    });
    Optimize();
    refuse = true;
    Tick();
    refuse = false;
    for (int i = 0; i < 3; ++i) Tick();
    ExpectIdle(kPartly, 100);
    Optimize();
    for (int i = 0; i < 4; ++i) Tick();
    ExpectIdle(kOptimized, 100);
}

// No timer left: the error box says so and the run stays where the start left it, with no tick.
TEST_F(RunTest, TimerThatCannotBeArmedIsReported)
{
    Optimize();
    for (int i = 0; i < 4; ++i) Tick();
    gRefuseTimers = true;
    seam->ClearLog();
    {
        ui::BoxCloser closer(VK_RETURN, 150);
        Optimize();
        ui::Pump(400);
        ASSERT_EQ(1u, closer.Boxes().size());
        EXPECT_EQ("Quarvine Zelbrik!", closer.Boxes()[0].caption);
        EXPECT_EQ("Not enough timers available.", closer.Boxes()[0].text);
        EXPECT_TRUE(closer.Boxes()[0].hasIcon);
    }
    ui::Pump(1200);
    EXPECT_EQ("Status: Wait...", W().txtStatus->Caption());
    EXPECT_EQ(0, W().ProgressBar1->Position());
    EXPECT_EQ(100, W().ProgressBar1->Max());
    EXPECT_EQ(crHourGlass, Screen.Cursor());
    ExpectButtons(false);
    EXPECT_TRUE(seam->Calls().empty());
}

}  // namespace
