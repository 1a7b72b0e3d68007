// The program's command line, the program started as a process of its own as a start-up script,
// PsExec or Ansible starts it: each command's exit code, the line it writes to the standard
// output it is given, the registry after it (in the native view, from the 32-bit exe too), the
// copy of the original settings made before it, no window with /quiet and only a box without it,
// and a wrong command line changing nothing. In the same process: a refused write is exit 1 with
// its message, in the error box unless /quiet.
#include "support/gtest.h"

#include "engine/CommandLine.h"
#include "engine/OriginalsRestore.h"
#include "engine/StatusTexts.h"
#include "platform/classlib/Forms.h"
#include "support/OriginalCopy.h"
#include "support/UiDriver.h"
#include "ui/CommandLineRun.h"

using namespace expectedsettings;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const char kWow6432Node[] = "SOFTWARE\\Wow6432Node";
const char kTitle[] = "Quarvine Zelbrik!";

// What a run of the program showed and said.
struct Ran {
    int exitCode = -1;
    std::string output;              // its standard output (and error), when it was given a pipe
    std::vector<ui::BoxInfo> boxes;  // every box it showed, each closed with Enter once read
    bool window = false;             // some visible window of it other than a box
};

enum class Output { Pipe, None };

// Starts the program with the arguments and waits for its end, closing each box it shows. With
// Output::None it is given no standard output and no console to attach to, as from a desktop.
Ran RunProgram(const std::string& arguments, Output output = Output::Pipe, int timeoutMs = 120000)
{
    Ran ran;
    const std::string exe = testenv::ToWinePath(testenv::BuildDir() + "/" QZ_PROGRAM_FILE);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    UniqueKernelHandle readEnd, writeEnd;
    if (output == Output::Pipe) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE r = nullptr, w = nullptr;
        if (!CreatePipe(&r, &w, &inherit, 1 << 16)) {
            ADD_FAILURE() << "no pipe: error " << GetLastError();
            return ran;
        }
        readEnd.reset(r);
        writeEnd.reset(w);
        SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = si.hStdError = w;
    }
    PROCESS_INFORMATION pi{};
    if (!testenv::StartProcess(exe.c_str(), "\"" + exe + "\" " + arguments,
                               output == Output::None ? DETACHED_PROCESS : 0, si, pi, output == Output::Pipe)) {
        ADD_FAILURE() << "CreateProcess failed: error " << GetLastError();
        return ran;
    }
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    writeEnd.reset();
    std::vector<HWND> seen;
    const ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        if (!ui::VisibleWindowsOfProcess(pi.dwProcessId).empty()) ran.window = true;
        for (HWND box : ui::FindMessageBoxes(pi.dwProcessId)) {
            if (std::find(seen.begin(), seen.end(), box) != seen.end()) continue;
            seen.push_back(box);
            ran.boxes.push_back(ui::ReadMessageBox(box));
            ui::PressKeyInBox(box, VK_RETURN);
        }
        if (WaitForSingleObject(process.get(), 20) == WAIT_OBJECT_0) break;
        if (GetTickCount64() > end) {
            ADD_FAILURE() << arguments << ": did not end within " << timeoutMs << " ms";
            TerminateProcess(process.get(), 99);
            WaitForSingleObject(process.get(), 10000);
            break;
        }
    }
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.get(), &code);
    ran.exitCode = int(code);
    if (readEnd) {
        char chunk[4096];
        DWORD n = 0;
        while (ReadFile(readEnd.get(), chunk, sizeof chunk, &n, nullptr) && n > 0) ran.output.append(chunk, n);
    }
    return ran;
}

std::string Describe(const Ran& r)
{
    std::string s = "exit " + std::to_string(r.exitCode) + ", output \"" + r.output + "\"";
    for (const ui::BoxInfo& b : r.boxes) s += ", box \"" + b.text + "\"";
    return s + (r.window ? ", a window" : "");
}

bool InGroups(const std::vector<std::string>& groups, const Expected& p)
{
    const char* group = settings::Named(p.name).group;
    return group && std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Every key of a tweak and of the restore set planted with other values, and both subtrees to
// delete, with some depth.
void PlantOldState()
{
    for (const Expected& p : Procedures())
        if (!p.effects.empty()) PlantSentinels(p);
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    for (const std::string& g : {kGuid1, kGuid2}) regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\A\\B");
}

// Everything any command can change.
std::string StateOfAll()
{
    std::string all;
    for (const Expected& p : Procedures()) all += regtest::Snapshot(p.root, KeyPath(p));
    return all + regtest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace);
}

// The 32-bit view, which the program must never write. Compared as a whole, not printed: it holds
// thousands of keys, and the difference of two such texts is more than a failure message can hold.
std::string Wow64View() { return copytest::Snapshot(HKEY_LOCAL_MACHINE, kWow6432Node); }

class CommandLineProgram : public ::testing::Test {
protected:
    void SetUp() override { copytest::Remove(); }
    void TearDown() override { copytest::Remove(); }
};

// Each form of /optimize: the named groups' settings written (the others left as they were),
// in the native view, the 32-bit view untouched, the copy made first; no window, no box.
TEST_F(CommandLineProgram, OptimizeWritesTheNamedOptionsAndNothingElse)
{
    const std::vector<std::string> all = {"cDefrag", "cPrefetch", "cBoot", "cCache"};
    struct Case {
        const char* arguments;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"/optimize /quiet", all},
        {"/OPTIMIZE /Defrag /quiet", {"cDefrag"}},
        {"-optimize -prefetch -cache -Quiet", {"cPrefetch", "cCache"}},
        {"/quiet /boot /optimize /boot", {"cBoot"}},
        {"/optimize /cache /boot /prefetch /defrag /quiet", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        copytest::Remove();
        PlantOldState();
        const std::string before = copytest::StateOfEverything();
        const std::string wow64 = Wow64View();
        const Ran r = RunProgram(c.arguments);
        EXPECT_EQ(kExitDone, r.exitCode) << Describe(r);
        EXPECT_EQ(std::string(kStatusOptimized) + "\r\n", r.output);
        EXPECT_TRUE(r.boxes.empty()) << Describe(r);
        EXPECT_FALSE(r.window);
        for (const Expected& p : Procedures()) {
            if (!copytest::IsTweak(p)) continue;
            for (const Effect& e : p.effects)
                EXPECT_EQ(InGroups(c.groups, p) ? e.after : Sentinel(e), regtest::ReadValue(p.root, KeyPath(p), e.value))
                    << p.name << " " << e.value;
        }
        const bool boot = std::find(c.groups.begin(), c.groups.end(), "cBoot") != c.groups.end();
        EXPECT_NE(boot, regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
        EXPECT_NE(boot, regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
        EXPECT_TRUE(wow64 == Wow64View()) << "the 32-bit view changed";
        // The copy was made before anything changed: importing it gives the state before back.
        ASSERT_TRUE(copytest::Exists(copytest::Path()));
        ASSERT_EQ(0, copytest::Import(copytest::Path()));
        EXPECT_EQ(before, copytest::StateOfEverything());
    }
}

// /restore writes the Restore dialog's defaults, the copy saved first; a copy already there is
// left as it was.
TEST_F(CommandLineProgram, RestoreWritesTheDefaultsAfterTheCopy)
{
    PlantOldState();
    const std::string before = copytest::StateOfEverything();
    const Ran r = RunProgram("/Restore /QUIET");
    EXPECT_EQ(kExitDone, r.exitCode) << Describe(r);
    EXPECT_EQ(std::string(kRestoredText) + "\r\n", r.output);
    EXPECT_TRUE(r.boxes.empty()) << Describe(r);
    EXPECT_FALSE(r.window);
    for (const Expected& p : Procedures()) {
        if (copytest::IsTweak(p)) continue;
        for (const Effect& e : p.effects)
            EXPECT_EQ(e.after, regtest::ReadValue(p.root, KeyPath(p), e.value)) << p.name << " " << e.value;
    }
    EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1)) << "the restore set deletes nothing";
    const std::string copy = copytest::Bytes(copytest::Path());
    ASSERT_FALSE(copy.empty());
    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    EXPECT_EQ(before, copytest::StateOfEverything());

    copytest::ApplyEveryTweak();
    EXPECT_EQ(kExitDone, RunProgram("/restore /quiet").exitCode);
    EXPECT_EQ(copy, copytest::Bytes(copytest::Path()));
}

// Without /quiet: no main window, one box with the result (the window's texts, the program's
// title as caption), the same line on the standard output, the exit code once it is closed.
// The usage goes to the standard output when there is one, else into the box.
TEST_F(CommandLineProgram, WithoutQuietOnlyABoxSaysTheResult)
{
    struct Case {
        const char* arguments;
        Output output;
        int exitCode;
        std::string box;     // its text begins so; empty: no box
        std::string output1; // the output begins so
    };
    const Case cases[] = {
        {"/optimize", Output::Pipe, kExitDone, kStatusOptimized, std::string(kStatusOptimized) + "\r\n"},
        {"/optimize /defrag", Output::None, kExitDone, kStatusOptimized, ""},
        {"/restore", Output::Pipe, kExitDone, kRestoredText, std::string(kRestoredText) + "\r\n"},
        {"/?", Output::None, kExitDone, "Usage:", ""},
        {"/help", Output::Pipe, kExitDone, "", "Usage:\r\n"},
        {"/bogus", Output::None, kExitWrongCommandLine, "Unknown argument: /bogus", ""},
        {"/bogus", Output::Pipe, kExitWrongCommandLine, "", "Unknown argument: /bogus\r\n\r\nUsage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + (c.output == Output::Pipe ? " (output to a pipe)" : " (no output)"));
        copytest::Remove();
        PlantOldState();
        const Ran r = RunProgram(c.arguments, c.output);
        EXPECT_EQ(c.exitCode, r.exitCode) << Describe(r);
        EXPECT_FALSE(r.window) << "a window beside the box";
        EXPECT_EQ(c.box.empty() ? 0u : 1u, r.boxes.size()) << Describe(r);
        if (!c.box.empty() && r.boxes.size() == 1) {
            EXPECT_THAT(r.boxes[0].text, StartsWith(c.box));
            EXPECT_EQ(kTitle, r.boxes[0].caption);
            EXPECT_FALSE(r.boxes[0].hasIcon);
        }
        EXPECT_THAT(r.output, StartsWith(c.output1));
        if (c.exitCode == kExitWrongCommandLine) {
            EXPECT_THAT(r.boxes.empty() ? r.output : r.boxes[0].text, HasSubstr("/restore-originals"));
        }
    }
}

// A wrong command line changes nothing, makes no copy, shows no window, and (with /quiet, or
// with an output to say it on) no box; the first line says why.
TEST_F(CommandLineProgram, AWrongCommandLineChangesNothing)
{
    const char* const wrong[] = {
        "/bogus", "optimize", "/optimize /bogus", "/optimize /restore", "/defrag", "/restore /cache",
        "/quiet", "--optimize", "/optimize extra", "/optimize:all",
    };
    PlantOldState();
    const std::string before = StateOfAll();
    const std::string wow64 = Wow64View();
    for (const char* w : wrong) {
        for (const char* quiet : {"", " /quiet"}) {
            const std::string arguments = std::string(w) + quiet;
            SCOPED_TRACE(arguments);
            const Ran r = RunProgram(arguments);
            EXPECT_EQ(kExitWrongCommandLine, r.exitCode) << Describe(r);
            EXPECT_THAT(r.output, HasSubstr("\r\n\r\nUsage:\r\n"));
            EXPECT_THAT(r.output.substr(0, r.output.find('\r')),
                        ::testing::AnyOf(StartsWith("Unknown argument: "), StartsWith("Only one of"),
                                         HasSubstr("go with /optimize only"), StartsWith("Nothing to do")));
            EXPECT_TRUE(r.boxes.empty()) << Describe(r);
            EXPECT_FALSE(r.window);
            EXPECT_EQ(before, StateOfAll());
            EXPECT_FALSE(copytest::Exists(copytest::Folder()));
        }
    }
    EXPECT_TRUE(wow64 == Wow64View()) << "the 32-bit view changed";
    // With no output and /quiet: not even the usage's box.
    const Ran r = RunProgram("/bogus /quiet", Output::None);
    EXPECT_EQ(kExitWrongCommandLine, r.exitCode);
    EXPECT_TRUE(r.boxes.empty()) << Describe(r);
    EXPECT_FALSE(r.window);
}

// No copy of the originals to be had (a file where its folder goes): exit 5 before any change,
// with no box under /quiet and the stop's text in the box without it.
TEST_F(CommandLineProgram, NoCopyOfTheOriginalsStopsBeforeAnyChange)
{
    PlantOldState();
    copytest::WriteBytes(copytest::Folder(), "not a folder");
    const std::string before = StateOfAll();
    struct Case {
        const char* arguments;
        Output output;
        const char* text;
    };
    const Case cases[] = {
        {"/optimize /quiet", Output::Pipe, kStatusStoppedOriginals},
        {"/optimize /quiet", Output::None, kStatusStoppedOriginals},
        {"/restore /quiet", Output::Pipe, kNotRestoredOriginalsText},
        {"/optimize /prefetch", Output::None, kStatusStoppedOriginals},
        {"/restore", Output::Pipe, kNotRestoredOriginalsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Ran r = RunProgram(c.arguments, c.output);
        EXPECT_EQ(kExitOriginalsUnsaved, r.exitCode) << Describe(r);
        if (c.output == Output::Pipe) {
            EXPECT_EQ(std::string(c.text) + "\r\n", r.output);
        }
        const bool quiet = std::string(c.arguments).find("/quiet") != std::string::npos;
        EXPECT_EQ(quiet ? 0u : 1u, r.boxes.size()) << Describe(r);
        if (!quiet && r.boxes.size() == 1) {
            EXPECT_EQ(c.text, r.boxes[0].text);
        }
        EXPECT_FALSE(r.window);
        EXPECT_EQ(before, StateOfAll());
        EXPECT_EQ("not a folder", copytest::Bytes(copytest::Folder()));
    }
}

// --- Putting the copy back (this needs the program's own restore of the copy) ---

// Odd originals, /optimize, then /restore-originals: the state before, byte for byte, absent
// values and keys absent again, in the native view (from the 32-bit exe too); the copy left as it
// was; a second /restore-originals changes nothing more.
TEST_F(CommandLineProgram, RestoreOriginalsBringsBackTheStateBeforeTheFirstRun)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    const std::string wow64 = Wow64View();
    ASSERT_EQ(kExitDone, RunProgram("/optimize /quiet").exitCode);
    ASSERT_NE(before, copytest::StateOfEverything());
    const std::string copy = copytest::Bytes(copytest::Path());
    for (const char* arguments : {"/restore-originals /quiet", "/RESTORE-ORIGINALS /quiet"}) {
        SCOPED_TRACE(arguments);
        const Ran r = RunProgram(arguments);
        EXPECT_EQ(kExitDone, r.exitCode) << Describe(r);
        EXPECT_EQ(std::string(kOriginalsRestoredText) + "\r\n", r.output);
        EXPECT_TRUE(r.boxes.empty());
        EXPECT_FALSE(r.window);
        EXPECT_TRUE(before == copytest::StateOfEverything()) << "not the state before the first run";
        EXPECT_TRUE(wow64 == Wow64View()) << "the 32-bit view changed";
        EXPECT_TRUE(copy == copytest::Bytes(copytest::Path())) << "the copy changed";
    }
    // Without /quiet, the box says it.
    const Ran shown = RunProgram("/restore-originals", Output::None);
    EXPECT_EQ(kExitDone, shown.exitCode);
    ASSERT_EQ(1u, shown.boxes.size()) << Describe(shown);
    EXPECT_EQ(kOriginalsRestoredText, shown.boxes[0].text);
}

// No copy, or a file at its name that is not a whole copy of the program's own (cut, another
// program's, one with a block for a key the program never changes): exit 1, nothing written,
// the file left as it was.
TEST_F(CommandLineProgram, RestoreOriginalsRefusesAnythingButAWholeCopy)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(kExitDone, RunProgram("/optimize /quiet").exitCode);
    const std::string whole = copytest::Bytes(copytest::Path());
    const std::string text = copytest::Text(whole);
    ASSERT_FALSE(text.empty());
    const auto utf16 = [](const std::string& utf8) {
        const std::u16string w = Utf8ToUtf16(utf8);
        return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2);
    };
    const auto without = [&](const std::string& line) {
        const std::size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line;
        return utf16(at == std::string::npos ? text : text.substr(0, at) + text.substr(at + line.size()));
    };
    // Keys of no setting: one a hostile copy would make, one it would delete.
    const std::string victim = "SOFTWARE\\Quarvine Zelbrik Victim";
    const std::string bystander = "SOFTWARE\\Quarvine Zelbrik Bystander";
    struct Cleanup {
        std::string a, b;
        ~Cleanup()
        {
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, a);
            regtest::DeleteTree(HKEY_LOCAL_MACHINE, b);
        }
    } cleanup{victim, bystander};
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, victim);
    regtest::CreateKey(HKEY_LOCAL_MACHINE, bystander + "\\Inner");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "\x13\x37 not a registry script at all \xFF\x00\x01"},
        {"another program's text", utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" + victim +
                                         "]\r\n\"x\"=dword:00000001\r\n\r\n")},
        {"half of the copy", whole.substr(0, whole.size() / 2)},
        {"the copy less its last byte", whole.substr(0, whole.size() - 1)},
        {"the copy less one value it saves", without("\"Enable\"=-\r\n")},
        {"the copy and a key the program never changes",
         utf16(text + "[HKEY_LOCAL_MACHINE\\" + victim + "]\r\n\"x\"=dword:00000001\r\n\r\n")},
        {"the copy and a deletion of a key the program never changes",
         utf16(text + "[-HKEY_LOCAL_MACHINE\\" + bystander + "]\r\n\r\n")},
    };
    // Read with the wide calls, names as stored: a wrong restore brings the odd originals back,
    // whose names the ANSI calls cannot follow.
    const std::string after = copytest::StateOfEverything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copytest::WriteBytes(copytest::Path(), c.bytes);
        const Ran r = RunProgram("/restore-originals /quiet");
        EXPECT_EQ(kExitError, r.exitCode) << Describe(r);
        EXPECT_EQ(std::string(kOriginalsNotACopyText) + "\r\n", r.output);
        EXPECT_TRUE(r.boxes.empty()) << Describe(r);
        // Compared whole: the odd originals' text is too long for gtest's difference of two texts.
        EXPECT_TRUE(after == copytest::StateOfEverything()) << "the registry changed";
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, victim));
        EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, bystander + "\\Inner"));
        EXPECT_TRUE(c.bytes == copytest::Bytes(copytest::Path())) << "the file changed";
        // What a wrong restore changed goes, so that the next case starts from the same state.
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, victim);
        regtest::CreateKey(HKEY_LOCAL_MACHINE, bystander + "\\Inner");
        copytest::ApplyEveryTweak();
    }
    copytest::Remove();
    const Ran none = RunProgram("/restore-originals /quiet");
    EXPECT_EQ(kExitError, none.exitCode) << Describe(none);
    EXPECT_EQ(std::string(kOriginalsNoCopyText) + "\r\n", none.output);
    EXPECT_TRUE(after == copytest::StateOfEverything()) << "the registry changed";
    EXPECT_FALSE(copytest::Exists(copytest::Folder()));
}

// --- In this process, the registry seam refusing a write ---

// A refused write is an error: exit 1 and its message, in the error box (stop icon) without
// /quiet, in no box at all with it; no window either way.
TEST(CommandLineInProcess, ARefusedWriteIsAnErrorWithItsMessage)
{
    copytest::Remove();
    PlantOldState();
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "with its box");
        RegistrySeam seam;
        seam.RefuseWrite("NoNetCrawling");
        Command command = ParseCommandLine({u"/optimize", u"/cache"});
        command.quiet = quiet;
        std::vector<ui::BoxInfo> boxes;
        int code = -1;
        {
            ui::BoxCloser closer;
            code = RunCommand(command);
            boxes = closer.Boxes();
        }
        EXPECT_EQ(kExitError, code);
        EXPECT_TRUE(ui::VisibleWindowsOfProcess(0).empty());
        EXPECT_EQ(quiet ? 0u : 1u, boxes.size());
        if (!quiet && boxes.size() == 1) {
            EXPECT_THAT(boxes[0].text, HasSubstr("NoNetCrawling"));
            EXPECT_TRUE(boxes[0].hasIcon);
            EXPECT_EQ(kTitle, boxes[0].caption);
        }
        EXPECT_EQ(0, seam.OpenHandles());
        // The procedure after the refused one is undone.
        for (const Expected& p : Procedures())
            if (std::string(p.name) == "EnlargeMftZone") {
                EXPECT_EQ(Sentinel(p.effects[0]), regtest::ReadValue(p.root, KeyPath(p), p.effects[0].value));
            }
    }
    copytest::Remove();
}

}  // namespace
