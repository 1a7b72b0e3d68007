// The command line's words and what the engine does with them: how the words are split and read,
// and what each command writes, in which order, and which exit code and line it ends with, the
// registry seam refusing what a machine without rights or with a damaged profile would.
#include "support/gtest.h"

#include "engine/CommandLine.h"
#include "engine/CommandOutcome.h"
#include "engine/OriginalSettings.h"
#include "engine/StatusTexts.h"
#include "platform/system/CommandLineWords.h"
#include "support/OriginalCopy.h"

using namespace expectedsettings;
using Fn = RegistrySeam::Fn;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// --- The words ---

TEST(CommandLineWords, SplitAsWindowsProgramsSplitThem)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> words;
    };
    const Case cases[] = {
        {u"prog.exe", {}},
        {u"\"C:\\Program Files\\Q\\ProjetoZelbrik.exe\"", {}},
        {u"\"C:\\Program Files\\Q\\ProjetoZelbrik.exe\" /optimize", {u"/optimize"}},
        // The program's name keeps its backslashes and ends at its closing quote.
        {u"\"C:\\dir\\\"/optimize", {}},
        {u"\"C:\\a b\\p.exe\"x /quiet", {u"/quiet"}},
        {u"\"C:\\a b\\p.exe\" x /quiet", {u"x", u"/quiet"}},
        {u"p.exe   /optimize\t/defrag  ", {u"/optimize", u"/defrag"}},
        {u"p.exe \"/optimize /defrag\"", {u"/optimize /defrag"}},
        {u"p.exe a\\\\b \"c\\\\\" d", {u"a\\\\b", u"c\\", u"d"}},
        {u"p.exe \\\"x\\\"", {u"\"x\""}},
        {u"p.exe \"\"", {u""}},
        {u"p.exe \"a\"\"b\"", {u"a\"b"}},
        {u"p.exe /optim\"ize\"", {u"/optimize"}},
        {u"p.exe \"unclosed quote", {u"unclosed quote"}},
        {u"p.exe trailing\\", {u"trailing\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.line));
        EXPECT_EQ(c.words, ArgumentsOf(c.line));
    }
}

struct Reading {
    std::vector<std::u16string> words;
    CommandAction action;
    std::vector<std::string> groups;
    bool quiet;
    const char* why = "";  // part of the reason, for a wrong command line
};

const std::vector<std::string> kAllGroups = {"cDefrag", "cPrefetch", "cBoot", "cCache"};

// Whether the procedure belongs to one of the groups (by the table's own record of its group).
bool InGroups(const std::vector<std::string>& groups, const Expected& p)
{
    const char* group = settings::Named(p.name).group;
    return group && std::find(groups.begin(), groups.end(), group) != groups.end();
}

TEST(CommandLine, EachCommandIsReadAsMeant)
{
    using A = CommandAction;
    const Reading cases[] = {
        {{}, A::Window, {}, false},
        {{u"/optimize"}, A::Optimize, kAllGroups, false},
        {{u"/OPTIMIZE", u"/Quiet"}, A::Optimize, kAllGroups, true},
        {{u"-optimize", u"-cache"}, A::Optimize, {"cCache"}, false},
        // The run's order whatever the words' order; a repeated one counts once.
        {{u"/boot", u"/optimize", u"/Defrag", u"/boot"}, A::Optimize, {"cDefrag", "cBoot"}, false},
        {{u"/optimize", u"/cache", u"/prefetch", u"/boot", u"/defrag"}, A::Optimize, kAllGroups, false},
        {{u"/restore"}, A::RestoreDefaults, {}, false},
        {{u"/quiet", u"/RESTORE"}, A::RestoreDefaults, {}, true},
        {{u"/restore-originals", u"/quiet"}, A::RestoreOriginals, {}, true},
        {{u"/Restore-Originals", u"/restore-originals"}, A::RestoreOriginals, {}, false},
        {{u"/?"}, A::Usage, {}, false},
        {{u"-?"}, A::Usage, {}, false},
        {{u"/HELP"}, A::Usage, {}, false},
        {{u"/optimize", u"/?"}, A::Usage, {}, false},
        {{u"/bogus"}, A::Wrong, {}, false, "Unknown argument: /bogus"},
        {{u"/optimize", u"/bogus"}, A::Wrong, {}, false, "Unknown argument: /bogus"},
        {{u"/?", u"/bogus"}, A::Wrong, {}, false, "Unknown argument: /bogus"},
        {{u"optimize"}, A::Wrong, {}, false, "Unknown argument: optimize"},
        {{u"--optimize"}, A::Wrong, {}, false, "Unknown argument: --optimize"},
        {{u"/optimize:yes"}, A::Wrong, {}, false, "Unknown argument"},
        {{u"/"}, A::Wrong, {}, false, "Unknown argument"},
        {{u""}, A::Wrong, {}, false, "Unknown argument"},
        {{u"/optimize", u"extra"}, A::Wrong, {}, false, "Unknown argument: extra"},
        // No letter folds into a switch but the ASCII ones (a Kelvin sign is no k, a dotted
        // capital I no i).
        {{u"/optim\u0130ze"}, A::Wrong, {}, false, "Unknown argument"},
        {{u"/optimize", u"/restore"}, A::Wrong, {}, false, "Only one of"},
        {{u"/restore", u"/restore-originals"}, A::Wrong, {}, false, "Only one of"},
        {{u"/defrag"}, A::Wrong, {}, false, "go with /optimize only"},
        {{u"/restore", u"/cache"}, A::Wrong, {}, false, "go with /optimize only"},
        {{u"/quiet"}, A::Wrong, {}, true, "Nothing to do"},
        // /quiet counts wherever it stands: a wrong command line shows no box either.
        {{u"/bogus", u"/quiet"}, A::Wrong, {}, true, "Unknown argument: /bogus"},
        {{u"/optimize", u"/restore", u"-QUIET"}, A::Wrong, {}, true, "Only one of"},
    };
    for (const Reading& c : cases) {
        std::string words;
        for (const std::u16string& w : c.words) words += "[" + Utf16ToUtf8(w) + "]";
        SCOPED_TRACE(words);
        const Command got = ParseCommandLine(c.words);
        EXPECT_EQ(int(c.action), int(got.action));
        EXPECT_EQ(c.groups, got.groups);
        EXPECT_EQ(c.quiet, got.quiet);
        if (c.action == A::Wrong) {
            EXPECT_THAT(got.wrong, HasSubstr(c.why));
        } else {
            EXPECT_EQ("", got.wrong);
        }
    }
}

// The usage names every switch and every exit code.
TEST(CommandLine, TheUsageNamesEverySwitchAndExitCode)
{
    const std::string usage = UsageText();
    for (const char* s : {"/optimize", "/defrag", "/prefetch", "/cache", "/boot", "/restore", "/restore-originals",
                          "/quiet", "/?", "Defrag the boot files.", "Clean Prefetch.", "Optimize boot files.",
                          "Optimize cache."})
        EXPECT_THAT(usage, HasSubstr(s));
    for (const char* s : {"0 done", "1 an error", "2 a wrong command line", "3 partly done", "4 partly done", "5 stopped"})
        EXPECT_THAT(usage, HasSubstr(s));
}

// --- What the commands do ---

class CommandOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override { copytest::Remove(); }
    void TearDown() override
    {
        EXPECT_EQ(0, seam.OpenHandles()) << ::testing::PrintToString(seam.Trace());
        copytest::Remove();
    }
    static Command Optimize(std::vector<std::string> groups)
    {
        Command c;
        c.action = CommandAction::Optimize;
        c.groups = std::move(groups);
        return c;
    }
    static Command Of(CommandAction a)
    {
        Command c;
        c.action = a;
        return c;
    }
    // Every key of a tweak, planted with other values, and both subtrees to delete.
    static void PlantOldState()
    {
        for (const Expected& p : Procedures())
            if (!p.effects.empty()) PlantSentinels(p);
        for (const std::string& g : {kGuid1, kGuid2}) regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\A\\B");
    }
    // The procedures of the groups in the table's run order, as keys asked for.
    static std::vector<std::string> KeysOfGroups(const std::vector<std::string>& groups)
    {
        std::vector<std::string> keys;
        for (const Expected& p : Procedures())
            if (InGroups(groups, p)) keys.push_back(std::string(p.rootName) + "\\" + KeyPath(p));
        return keys;
    }
    RegistrySeam seam;
};

// One step's work, not four: every procedure of the named groups asked for once, in the run's
// order, each value written once; the copy is there before the first of them; the rest of the
// registry is left as it was.
TEST_F(CommandOutcomeTest, OptimizeWritesEachSettingOnceInTheRunsOrder)
{
    const std::vector<std::vector<std::string>> choices = {
        kAllGroups, {"cDefrag"}, {"cPrefetch", "cCache"}, {"cBoot"}, {"cCache"}};
    for (const std::vector<std::string>& groups : choices) {
        SCOPED_TRACE(::testing::PrintToString(groups));
        copytest::Remove();
        PlantOldState();
        const std::string before = copytest::StateOfEverything();
        bool copyFirst = false;
        int creates = 0;
        seam.Refuse([&](const RegistrySeam::Call& c) {
            if (c.fn == Fn::CreateKeyEx && creates++ == 0) copyFirst = copytest::Exists(copytest::Path());
            return LONG(ERROR_SUCCESS);
        });
        seam.ClearLog();
        const CommandOutcome out = CarryOut(Optimize(groups));
        seam.ClearRules();
        EXPECT_EQ(kExitDone, out.exitCode);
        EXPECT_EQ(kStatusOptimized, out.line);
        EXPECT_FALSE(out.error);
        EXPECT_TRUE(copyFirst) << "the copy was not there before the first procedure";
        EXPECT_THAT(seam.ProcedureOpens(), ElementsAreArray(KeysOfGroups(groups)));
        std::map<std::string, int> writes;
        for (const RegistrySeam::Call& c : seam.CallsOf(Fn::SetValueEx)) ++writes[c.name];
        for (const Expected& p : Procedures()) {
            const bool chosen = InGroups(groups, p);
            for (const Effect& e : p.effects) {
                if (!copytest::IsTweak(p)) continue;
                SCOPED_TRACE(e.value);
                EXPECT_EQ(chosen ? 1 : 0, writes[e.value]);
                EXPECT_EQ(chosen ? e.after : Sentinel(e), regtest::ReadValue(p.root, KeyPath(p), e.value));
            }
        }
        const bool boot = std::find(groups.begin(), groups.end(), "cBoot") != groups.end();
        EXPECT_NE(boot, regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
        // The copy holds the state before, as an import shows.
        ASSERT_EQ(0, copytest::Import(copytest::Path()));
        EXPECT_EQ(before, copytest::StateOfEverything());
    }
}

// Each result of a command as its exit code and line: no rights on HKLM (3), a subtree left in
// part (4), no copy of the originals to be had (5, and nothing written), a refused write (1, the
// write's error as the line).
TEST_F(CommandOutcomeTest, EachResultHasItsExitCodeAndLine)
{
    const Command all = Optimize(kAllGroups);
    const Command restore = Of(CommandAction::RestoreDefaults);
    struct Case {
        const char* what;
        const Command& command;
        std::function<void()> arrange;
        int exitCode;
        std::string line;  // part of it, for an error
        bool error;
    };
    const auto noHklm = [this] { seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE); };
    const auto noCopy = [] { copytest::WriteBytes(copytest::Folder(), "not a folder"); };
    const auto notAll = [this] { seam.RefuseEnum(kGuid1 + "\\A", 0, ERROR_MORE_DATA); };
    const auto refusedWrite = [this] { seam.RefuseWrite("EnablePrefetcher"); };
    const Case cases[] = {
        {"done", all, [] {}, kExitDone, kStatusOptimized, false},
        {"restore done", restore, [] {}, kExitDone, kRestoredText, false},
        {"no rights", all, noHklm, kExitAccessRefused, kStatusPartlyRefused, false},
        {"restore without rights", restore, noHklm, kExitAccessRefused, kNotFullyRestoredText, false},
        {"a subtree left in part", all, notAll, kExitNotAllChanged, kStatusPartlyNotChanged, false},
        {"no copy", all, noCopy, kExitOriginalsUnsaved, kStatusStoppedOriginals, false},
        {"restore without a copy", restore, noCopy, kExitOriginalsUnsaved, kNotRestoredOriginalsText, false},
        {"a refused write", all, refusedWrite, kExitError, "EnablePrefetcher", true},
        {"a refused write in restore", restore, refusedWrite, kExitError, "EnablePrefetcher", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copytest::Remove();
        PlantOldState();
        // Made before the rule, so that a refused open does not keep the copy from being saved.
        if (c.exitCode != kExitOriginalsUnsaved) {
            ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
        }
        const std::string before = copytest::StateOfEverything();
        c.arrange();
        seam.ClearLog();
        const CommandOutcome out = CarryOut(c.command);
        seam.ClearRules();
        EXPECT_EQ(c.exitCode, out.exitCode);
        EXPECT_EQ(c.error, out.error);
        if (c.error) {
            EXPECT_THAT(out.line, HasSubstr(c.line));
        } else {
            EXPECT_EQ(c.line, out.line);
        }
        if (c.exitCode == kExitOriginalsUnsaved) {
            for (Fn writer : {Fn::CreateKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey})
                EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
            EXPECT_EQ(before, copytest::StateOfEverything());
        }
        if (c.error) {
            // The write refused is the last: the procedures after it are undone.
            const std::vector<std::string> opens = seam.ProcedureOpens();
            ASSERT_FALSE(opens.empty());
            EXPECT_THAT(opens.back(), HasSubstr("PrefetchParameters"));
        }
        copytest::Remove();
    }
}

}  // namespace
