// The real program, as its own processes: two instances optimizing at once leave the registry as
// one run does; a run killed (SIGKILL of its Unix process, TerminateProcess in the Windows build)
// leaves every value old or new and the next start works.
#include "support/gtest.h"

#include "support/ExpectedSettings.h"
#include "support/OriginalCopy.h"
#include "support/RegistrySeam.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include <commctrl.h>

using namespace expectedsettings;

namespace {

std::string ClassOf(HWND h)
{
    char name[64] = "";
    GetClassNameA(h, name, sizeof name);
    return name;
}

std::string TextOf(HWND h)
{
    char text[256] = "";
    GetWindowTextA(h, text, sizeof text);
    return text;
}

// The controls of a main window of another process that a run shows itself in.
struct RunControls {
    HWND form = nullptr, optimize = nullptr, backup = nullptr, progress = nullptr;

    explicit RunControls(HWND window) : form(window)
    {
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (ClassOf(c) == "msctls_progress32") progress = c;
            else if (TextOf(c) == "Optimize...") optimize = c;
            else if (TextOf(c) == "Backup...") backup = c;
        }
    }
    bool Complete() const { return optimize && backup && progress; }
    bool Idle() const { return IsWindowEnabled(optimize) && IsWindowEnabled(backup); }
    int Position() const { return int(SendMessageA(progress, PBM_GETPOS, 0, 0)); }
    // As a click would: the button tells its form it was pressed.
    void PressOptimize() const { PostMessageA(optimize, BM_CLICK, 0, 0); }
};

// A started program with its window, ready to be driven.
struct Instance {
    explicit Instance(const std::string& tag) : program(SW_SHOWNORMAL, "", "", tag) {}
    ::testing::AssertionResult Ready(int timeoutMs = 30000)
    {
        if (!program.Started())
            return ::testing::AssertionFailure() << "CreateProcess failed: error " << program.StartError();
        HWND w = program.WaitForWindow(timeoutMs);
        if (!w) {
            const int code = program.WaitForExit(0);
            return ::testing::AssertionFailure() << "no window within " << timeoutMs << " ms"
                                                 << (code >= 0 ? ", ended with " + std::to_string(code) : "");
        }
        controls = RunControls(w);
        if (controls.Complete()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window \"" << TextOf(w) << "\" of class " << ClassOf(w)
                                             << " lacks" << (controls.optimize ? "" : " the optimize button")
                                             << (controls.backup ? "" : " the backup button")
                                             << (controls.progress ? "" : " the progress bar");
    }
    ui::Program program;
    RunControls controls{nullptr};
};

// A run takes 2 s; on a loaded machine two instances that each save the original settings first
// can take several times that.
constexpr int kRunAllowanceMs = 30000;

// Where each instance stands, for a failure message.
std::string StateOf(const std::vector<Instance*>& instances)
{
    std::string state;
    for (const Instance* i : instances)
        state += "pid " + std::to_string(i->program.Pid()) + (i->controls.Idle() ? ": idle" : ": running") +
                 " at " + std::to_string(i->controls.Position()) + "; ";
    return state;
}

// Runs until all are idle at 100 again, failing on any error box; false on timeout.
bool WaitForRunsToEnd(std::vector<Instance*> instances, int timeoutMs, std::string& boxes)
{
    const DWORD end = GetTickCount() + DWORD(timeoutMs);
    for (;;) {
        bool done = true;
        for (Instance* i : instances) {
            for (HWND box : ui::FindMessageBoxes(i->program.Pid()))
                boxes += ui::ReadMessageBox(box).text + "\n";
            done = done && i->controls.Idle() && i->controls.Position() == 100;
        }
        if (done || !boxes.empty()) return done;
        if (int(end - GetTickCount()) <= 0) return false;
        Sleep(20);
    }
}

// True once the run has taken the buttons; false if pressing started none (a fault: a broken
// button, or a layout that moved it). A loaded machine may take seconds to handle the press.
bool RunStarted(const Instance& i)
{
    const ULONGLONG end = GetTickCount64() + 15000;
    do {
        if (!IsWindowEnabled(i.controls.optimize)) return true;
        Sleep(10);
    } while (GetTickCount64() < end);
    return false;
}
constexpr char kNoRun[] = "pressing \"Optimize...\" started no run";

// One instance's run on its own, from its window coming up to the run's end; `boxes` gets the
// text of every box it showed.
::testing::AssertionResult RunAlone(Instance& i, std::string& boxes)
{
    ::testing::AssertionResult ready = i.Ready();
    if (!ready) return ready;
    i.controls.PressOptimize();
    if (!RunStarted(i)) return ::testing::AssertionFailure() << kNoRun;
    if (!WaitForRunsToEnd({&i}, kRunAllowanceMs, boxes)) return ::testing::AssertionFailure() << boxes;
    return ::testing::AssertionSuccess();
}

// Both press "Optimize..." together; both runs must end, with no error box. False when either
// run did not start.
bool RunTogether(Instance& a, Instance& b)
{
    a.controls.PressOptimize();
    b.controls.PressOptimize();
    if (!RunStarted(a) || !RunStarted(b)) return false;
    std::string boxes;
    EXPECT_TRUE(WaitForRunsToEnd({&a, &b}, kRunAllowanceMs, boxes))
        << "runs did not end: " << StateOf({&a, &b});
    EXPECT_EQ("", boxes) << "an error box";
    return true;
}

void PlantNameSpaces()
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    for (const std::string& g : {kGuid1, kGuid2})
        for (const char* k : {"\\A\\A1", "\\A\\A2", "\\B"})
            regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + k);
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Other}");
}

// Every value the program writes holds its old value, and both namespaces have subtrees.
void PlantOldState()
{
    for (const Expected& p : Procedures())
        if (!p.effects.empty()) PlantSentinels(p);
    PlantNameSpaces();
}

// Everything the program touches, comparable.
std::string SnapshotOfAll()
{
    std::string all;
    for (const Expected& p : Procedures()) all += regtest::Snapshot(p.root, KeyPath(p));
    return all + regtest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace);
}

// The tweak procedures, the ones a run calls.
bool IsTweak(const Expected& p) { return std::string(p.name).rfind("Restore", 0) != 0; }

// Both instances press "Optimize..." together, three times over: the registry ends exactly as
// after one run from the same start, and neither shows an error.
TEST(ProgramProcess, TwoInstancesOptimizingTogetherEndAsOneRun)
{
    PlantOldState();
    std::string oneRun;
    {
        Instance one("one");
        std::string boxes;
        ASSERT_TRUE(RunAlone(one, boxes));
        EXPECT_EQ("", boxes);
        oneRun = SnapshotOfAll();
    }
    EXPECT_THAT(oneRun, ::testing::Not(::testing::HasSubstr(kGuid1)));

    PlantOldState();
    Instance a("first"), b("second");
    ASSERT_TRUE(a.Ready());
    ASSERT_TRUE(b.Ready());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        PlantNameSpaces();  // something to delete each time, from both at once
        ASSERT_TRUE(RunTogether(a, b)) << "a run did not start";
    }
    EXPECT_EQ(oneRun, SnapshotOfAll());
}

// The copy of the original settings is made once, whatever the instances: a run in a second
// instance leaves it as the first made it, and two instances running at once from the same start
// leave one whole copy, the same as a lone run's, and no temporary file.
TEST(ProgramProcess, OneCopyOfTheOriginalsWhateverTheInstances)
{
    copytest::Remove();
    PlantOldState();
    std::string first;
    {
        Instance one("copy-one");
        std::string boxes;
        ASSERT_TRUE(RunAlone(one, boxes));
        first = copytest::Bytes(copytest::Path());
    }
    ASSERT_NE("", copytest::Text(first));
    {
        PlantOldState();
        regtest::WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                            "NtfsMftZoneReservation", {REG_DWORD, regtest::Dword(2)});
        Instance two("copy-two");
        std::string boxes;
        ASSERT_TRUE(RunAlone(two, boxes));
        EXPECT_EQ(first, copytest::Bytes(copytest::Path())) << "a later run replaced the copy";
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("both at once, round " + std::to_string(round + 1));
        copytest::Remove();
        PlantOldState();
        Instance a("copy-a" + std::to_string(round)), b("copy-b" + std::to_string(round));
        ASSERT_TRUE(a.Ready());
        ASSERT_TRUE(b.Ready());
        ASSERT_TRUE(RunTogether(a, b)) << "a run did not start";
        EXPECT_EQ(first, copytest::Bytes(copytest::Path()));
        EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
    }
}

// Killed at moments before, between and during ticks: each value is its old one or its new one,
// byte for byte, and the program starts and runs again afterwards.
TEST(ProgramProcess, KilledInTheMiddleOfARunLeavesNoDamage)
{
    const int moments[] = {300, 520, 760, 1010, 1500, 1980};  // ms after pressing "Optimize..."
    int kills = 0, reachedNew = 0;
    copytest::Remove();
    std::string wholeCopy;
    for (int moment : moments) {
        SCOPED_TRACE("killed " + std::to_string(moment) + " ms after the press");
        PlantOldState();
        Instance victim("victim-" + std::to_string(moment));
        ASSERT_TRUE(victim.Ready());
        victim.controls.PressOptimize();
        ASSERT_TRUE(RunStarted(victim)) << kNoRun;
        Sleep(DWORD(moment));
        ASSERT_TRUE(victim.program.Kill()) << "the kill failed";
        ++kills;

        for (const Expected& p : Procedures()) {
            if (!IsTweak(p)) continue;
            for (const Effect& e : p.effects) {
                const Value v = regtest::ReadValue(p.root, KeyPath(p), e.value);
                const bool old = v == Sentinel(e), now = v == e.after;
                EXPECT_TRUE(old || now) << p.name << " " << e.value << ": type " << v.type << ", "
                                        << v.data.size() << " bytes";
                reachedNew += now;
            }
        }
        // The namespaces are whole, gone, or on their way: any key left still has its parent.
        EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Other}"));
        // The copy of the originals is there whole or not at all (a kill while it was written
        // may leave the temporary file, never a part of the copy under its name).
        if (copytest::Exists(copytest::Path())) {
            const std::string copy = copytest::Bytes(copytest::Path());
            if (wholeCopy.empty()) wholeCopy = copy;
            EXPECT_EQ(wholeCopy, copy);
            const std::string text = copytest::Text(copy);
            EXPECT_EQ(0u, text.find("Windows Registry Editor Version 5.00\r\n"));
            EXPECT_EQ(text.size() - 4, text.rfind("\r\n\r\n"));
        }

        // The next start works: its window comes up ready for a run.
        Instance next("after-" + std::to_string(moment));
        ASSERT_TRUE(next.Ready()) << "no window after the kill";
        EXPECT_TRUE(next.controls.Idle());
        EXPECT_EQ(0, next.controls.Position());
        EXPECT_TRUE(ui::FindMessageBoxes(next.program.Pid()).empty());
    }
    EXPECT_EQ(int(std::size(moments)), kills);
    EXPECT_GT(reachedNew, 0) << "no kill came after the first tick";

    // And a whole run after all that writes every new value.
    Instance last("last");
    std::string boxes;
    ASSERT_TRUE(RunAlone(last, boxes));
    for (const Expected& p : Procedures()) {
        if (!IsTweak(p)) continue;
        for (const Effect& e : p.effects)
            EXPECT_EQ(e.after, regtest::ReadValue(p.root, KeyPath(p), e.value)) << e.value;
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
}

}  // namespace
