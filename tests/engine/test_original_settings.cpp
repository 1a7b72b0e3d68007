// The copy of the original settings against the real registry of the test prefix and Wine's own
// regedit: importing it after the tweaks brings back every value and key byte for byte; it only
// reads; it is written once, whole or not at all.
#include "support/gtest.h"

#include <cctype>
#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
#include "support/OriginalCopy.h"

using namespace expectedsettings;
using wreg::W;
using Fn = RegistrySeam::Fn;

namespace {

std::string Utf8(const std::u16string& s) { return Narrow(reinterpret_cast<const wchar_t*>(s.c_str())); }

// A UTF-8 text as the file of a registry script holds it: UTF-16LE after a byte-order mark.
std::string FileText(const std::string& text)
{
    const WideText w = Widen(text);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2);
}

class OriginalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { copytest::Remove(); }
    static OriginalsCopy Save() { return SaveOriginalSettings(); }
    static std::string CopyText() { return copytest::Text(copytest::Bytes(copytest::Path())); }
};

// A chain of `depth` keys below parent, each name 255 characters long.
void LongNames(HKEY parent, int depth)
{
    wreg::Key level = wreg::Create(parent, u"long");
    for (int d = 0; d < depth; ++d) level = wreg::Create(level.get(), std::u16string(255, u'n'));
}

// A registry script as regedit writes them: the header, CRLF line ends only, an empty last line.
void ExpectScriptFrame(const std::string& text)
{
    EXPECT_EQ(0u, text.find("Windows Registry Editor Version 5.00\r\n\r\n"));
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ("\r\n\r\n", text.substr(text.size() - 4));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ('\r', text[at - 1]) << "a line end without CR at " << at;
}

// States of what a run changes, each prepared over the last.
struct State {
    const char* name;
    void (*plant)();
};

void AsTheTestFound() {}
void TheTweaksAlreadyApplied() { copytest::ApplyEveryTweak(); }
void NameSpaceWithoutEitherSubkey()
{
    for (const Expected& p : Procedures())
        if (copytest::IsTweak(p)) regtest::DeleteTree(p.root, KeyPath(p));
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Kept}");
    // Every value there, of the type the tweaks write, but other data.
    for (const Expected& p : Procedures())
        if (copytest::IsTweak(p)) PlantSentinels(p);
}

TEST_F(OriginalSettingsTest, TheCopyIsWhereTheShellSaysAppDataIs)
{
    EXPECT_EQ(copytest::Path(), Utf8(OriginalSettingsPath()));
    EXPECT_EQ(std::string::npos, copytest::Path().find("\\\\"));
}

// For each state: the copy, then the seven tweaks, then `regedit /s` of the copy, and the state
// is back, down to every byte, every absent value and every absent key.
TEST_F(OriginalSettingsTest, ImportingTheCopyAfterTheTweaksBringsBackEveryState)
{
    const State states[] = {
        {"as the fresh prefix has it", &AsTheTestFound},
        {"odd originals", &copytest::PlantOddOriginals},
        {"what the tweaks write, already there", &TheTweaksAlreadyApplied},
        {"NameSpace without either subkey, other data in every value", &NameSpaceWithoutEitherSubkey},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        copytest::Remove();
        s.plant();
        const std::string before = copytest::StateOfEverything();
        ASSERT_EQ(OriginalsCopy::Saved, Save());
        ExpectScriptFrame(CopyText());
        copytest::ApplyEveryTweak();
        if (s.plant != &TheTweaksAlreadyApplied) {
            ASSERT_NE(before, copytest::StateOfEverything()) << "the tweaks did nothing";
        }
        ASSERT_EQ(0, copytest::Import(copytest::Path()));
        EXPECT_EQ(before, copytest::StateOfEverything());
    }
}

// What the odd originals look like in the copy: absent values as deletions, also in a key that is
// absent (the key itself is never deleted), the present subtree in full and the absent one deleted.
TEST_F(OriginalSettingsTest, AbsentValuesAndKeysAreDeletionsInTheCopy)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string text = CopyText();
    const std::string hklm = "HKEY_LOCAL_MACHINE\\", hkcu = "HKEY_CURRENT_USER\\";
    for (const std::string& line : {
             "\r\n[" + hklm + "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction]\r\n\"OptimizeComplete\"=hex:01,02,03\r\n"
                 "\"Enable\"=-\r\n",
             "\r\n[" + hklm + "SYSTEM\\CurrentControlSet\\Services\\stisvc]\r\n\"Start\"=\"3\"\r\n",
             "\r\n[" + hkcu + "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n\"NoSaveSettings\"=-\r\n",
             "\r\n[" + hkcu + "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\r\n\"NoNetCrawling\"=-\r\n",
             "\r\n[" + hklm + "SYSTEM\\CurrentControlSet\\Control\\FileSystem]\r\n\"NtfsMftZoneReservation\"=hex(4):02,00,00\r\n",
             "\r\n[-" + hklm + kNameSpace + "\\" + kGuid2 + "]\r\n",
             "\r\n[" + hklm + kNameSpace + "\\" + kGuid1 + "\\＼SOFTWARE＼Victim\\inner ✓]\r\n@=\"deeper\"\r\n",
         })
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    // Only what a run changes: nothing of the other values and keys around them.
    EXPECT_EQ(std::string::npos, text.find("\"Other\"="));
    EXPECT_EQ(std::string::npos, text.find("{Kept}"));
    EXPECT_EQ(std::string::npos, text.find("\"DisplayName\""));
}

// Keys a run creates are never deleted by the copy: where a whole branch was absent, the copy
// deletes the values the run writes, as values. What other software writes later beside them
// (in a key the run created, or below one) is still there after the import; the originals are back.
TEST_F(OriginalSettingsTest, AnAbsentKeyIsNeverDeletedOnlyTheValuesTheRunWrites)
{
    const std::string hklm = "HKEY_LOCAL_MACHINE\\", hkcu = "HKEY_CURRENT_USER\\";
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer");
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Dfrg");
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem");
    regtest::DeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies");
    regtest::DeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
    const std::string before = copytest::StateOfEverything();
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string text = CopyText();
    EXPECT_EQ(std::string::npos, text.find("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Dfrg"));
    EXPECT_EQ(std::string::npos, text.find("[-" + hkcu));
    EXPECT_EQ(std::string::npos, text.find("[-" + hklm + "SYSTEM"));
    EXPECT_EQ(std::string::npos, text.find("RemoteComputer]"));
    for (const std::string& block : {
             "\r\n[" + hklm + "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction]\r\n\"OptimizeComplete\"=-\r\n\"Enable\"=-\r\n",
             "\r\n[" + hkcu + "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer]\r\n\"NoSaveSettings\"=-\r\n",
             "\r\n[" + hklm + "SYSTEM\\CurrentControlSet\\Control\\FileSystem]\r\n\"NtfsMftZoneReservation\"=-\r\n",
             // The subkeys themselves keep their exact round trip: absent, so absent again.
             "\r\n[-" + hklm + kNameSpace + "\\" + kGuid1 + "]\r\n",
         })
        EXPECT_NE(std::string::npos, text.find(block)) << block;

    copytest::ApplyEveryTweak();
    // Other software, after the run.
    struct Later {
        HKEY root;
        std::string path, name;
    };
    const Later later[] = {
        {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "DisableTaskMgr"},
        {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "HideFileExt"},
        {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Dfrg\\Statistics", "Last"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer", "Other"},
    };
    for (const Later& l : later) regtest::WriteValue(l.root, l.path, l.name, {REG_DWORD, regtest::Dword(1)});
    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    for (const Later& l : later) EXPECT_TRUE(regtest::ValueExists(l.root, l.path, l.name)) << l.path << " " << l.name;
    for (const Later& l : later) regtest::DeleteValue(l.root, l.path, l.name);
    EXPECT_EQ(before, copytest::StateOfEverything());
}

// Making the copy changes nothing: it reads through the wide functions with read access only,
// and opens each key of a subtree as itself from its parent's handle.
TEST_F(OriginalSettingsTest, TheCopyOnlyReads)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    RegistrySeam seam;
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    for (Fn writer : {Fn::CreateKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey})
        EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
    int subtreeOpens = 0;
    for (const RegistrySeam::Call& c : seam.CallsOf(Fn::OpenKeyEx)) {
        SCOPED_TRACE(c.target);
        EXPECT_TRUE(c.wide);
        EXPECT_EQ(REGSAM(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS) | regtest::NativeView(), c.access);
        if (c.target.find(kGuid1) != std::string::npos) {
            ++subtreeOpens;
            EXPECT_EQ(DWORD(REG_OPTION_OPEN_LINK), c.options);
            EXPECT_EQ(std::string::npos, c.name.find('\\'));
        }
    }
    EXPECT_GT(subtreeOpens, 50);
    for (const RegistrySeam::Call& c : seam.Calls()) EXPECT_TRUE(c.fn == Fn::CloseKey || c.wide) << RegistrySeam::Name(c.fn);
    EXPECT_EQ(0, seam.OpenHandles());
    EXPECT_EQ(0, seam.StrayCloses());
    EXPECT_EQ(before, copytest::StateOfEverything());
}

// Any read refused, at any point: no copy, no temporary file, no handle left. A key on a path
// that this user may not open (access denied) is still a key that is there, so that refusal
// may instead give the very same copy; it never gives a different one.
TEST_F(OriginalSettingsTest, AReadRefusedAnywhereLeavesNoCopyOrTheSameCopy)
{
    copytest::PlantOddOriginals();
    std::vector<RegistrySeam::Call> calls;
    {
        RegistrySeam seam;
        ASSERT_EQ(OriginalsCopy::Saved, Save());
        calls = seam.Calls();
    }
    const std::string good = copytest::Bytes(copytest::Path());
    int cases = 0, failed = 0;
    for (size_t at = 0; at < calls.size(); ++at) {
        if (calls[at].fn == Fn::CloseKey) continue;
        for (LONG code : {LONG(ERROR_ACCESS_DENIED), LONG(ERROR_OUTOFMEMORY), LONG(ERROR_NO_MORE_ITEMS)}) {
            SCOPED_TRACE("call " + std::to_string(at) + ": " + RegistrySeam::Name(calls[at].fn) + " " +
                         calls[at].target + " " + calls[at].name + ", refused with " + std::to_string(code));
            copytest::Remove();
            RegistrySeam seam;
            seam.RefuseCallAt(at, code);
            const OriginalsCopy result = Save();
            ASSERT_GT(seam.Calls().size(), at);
            EXPECT_TRUE(seam.Calls()[at].refused);
            if (code == ERROR_ACCESS_DENIED && result == OriginalsCopy::Saved) {
                EXPECT_EQ(Fn::OpenKeyEx, calls[at].fn);
                EXPECT_EQ(good, copytest::Bytes(copytest::Path()));
            } else {
                EXPECT_EQ(OriginalsCopy::Failed, result);
                EXPECT_TRUE(copytest::Listing(copytest::Folder()).empty()) << copytest::Listing(copytest::Folder()).front();
                ++failed;
            }
            EXPECT_EQ(0, seam.OpenHandles());
            ++cases;
        }
    }
    EXPECT_GT(cases, 600);
    EXPECT_GT(failed, cases * 9 / 10);
}

// Written once: later saves leave it as it was, whatever the registry holds by then; a file of
// that name that the program did not write is left alone too.
TEST_F(OriginalSettingsTest, WrittenOnceAndNeverReplaced)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string first = copytest::Bytes(copytest::Path());
    ASSERT_FALSE(first.empty());
    copytest::ApplyEveryTweak();
    EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
    EXPECT_EQ(first, copytest::Bytes(copytest::Path()));
    EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));

    copytest::WriteBytes(copytest::Path(), "");
    EXPECT_EQ(OriginalsCopy::NotACopy, Save());
    EXPECT_EQ("", copytest::Bytes(copytest::Path()));
}

// A file at the copy's name is the copy only when it is a whole one in its own form, naming every
// key and value a run changes. Anything else (a cut copy included) is no saved originals: it is
// left exactly as it is, nothing is written beside it, and a run must not go on.
TEST_F(OriginalSettingsTest, AFileThatIsNotAWholeCopyIsNoCopy)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string whole = copytest::Bytes(copytest::Path());
    const std::string text = CopyText();
    // The copy's text less one line, as UTF-16LE with its byte-order mark.
    const auto without = [&](const std::string& line) {
        const std::size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line;
        const std::string rest = at == std::string::npos ? text : text.substr(0, at) + text.substr(at + line.size());
        const WideText w = Widen(rest);
        return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2);
    };
    const std::size_t lastBlock = whole.rfind(std::string("\r\0\n\0[\0", 6));
    ASSERT_NE(std::string::npos, lastBlock);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "\x13\x37 not a registry script at all \xFF\x00\x01"},
        {"another program's text", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n"},
        {"a script whose key deletions cover every key a run changes",
         FileText("Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
                  "[-HKEY_LOCAL_MACHINE\\SYSTEM]\r\n\r\n[-HKEY_CURRENT_USER\\Software]\r\n\r\n")},
        {"the copy and a block after its end",
         whole + FileText("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n\"planted\"=\"x\"\r\n\r\n").substr(2)},
        {"half of the copy", whole.substr(0, whole.size() / 2)},
        {"the copy less its last byte", whole.substr(0, whole.size() - 1)},
        {"the copy less its closing empty line", whole.substr(0, whole.size() - 4)},
        {"the copy cut before its last key", whole.substr(0, lastBlock + 4)},
        {"the header alone", whole.substr(0, whole.find(std::string("\n\0", 2)) + 2) + std::string("\r\0\n\0", 4)},
        {"the copy less one value it saves", without("\"Enable\"=-\r\n")},
        {"the copy less a value's deletion in a key the run creates", without("\"NoNetCrawling\"=-\r\n")},
        {"the copy less a subtree's deletion", without("\r\n[-HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + kGuid2 + "]\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copytest::Remove();
        CreateDirectoryA(copytest::Folder().c_str(), nullptr);
        copytest::WriteBytes(copytest::Path(), c.bytes);
        EXPECT_EQ(OriginalsCopy::NotACopy, Save());
        EXPECT_EQ(c.bytes, copytest::Bytes(copytest::Path()));
        EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
    }
    // The whole copy, put back, is the copy again.
    copytest::WriteBytes(copytest::Path(), whole);
    EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
}

// Each key of a saved subtree is named as the registry holds it, the subtree's own key included
// (the settings table spells it in capitals): the import re-creates it as it was.
TEST_F(OriginalSettingsTest, ASubtreeIsNamedAsStoredAndComesBackSo)
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    std::string lower = kGuid1;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(lower, kGuid1);
    {
        wreg::Key g = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + lower);
        wreg::SetDword(g.get(), u"v", 1);
        wreg::Create(g.get(), u"MiXeD Inner");
    }
    const auto stored = [] { return regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace); };
    ASSERT_EQ(std::vector<std::string>{lower}, stored());
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string text = CopyText();
    EXPECT_NE(std::string::npos, text.find("\r\n[HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + lower + "]\r\n\"v\"="));
    EXPECT_NE(std::string::npos, text.find("\\" + lower + "\\MiXeD Inner]"));
    EXPECT_EQ(std::string::npos, text.find(kGuid1));

    Program("RemoveRemoteNamespaces").run();
    ASSERT_TRUE(stored().empty());
    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    EXPECT_EQ(std::vector<std::string>{lower}, stored());
    EXPECT_EQ(std::vector<std::string>{"MiXeD Inner"}, regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + lower));
    Program("RemoveRemoteNamespaces").run();
}

// Two instances at once: the one that saves first goes on to delete the NameSpace subtrees while
// the other is still reading them. A read that fails because the other's copy got there first is
// that copy, there from before: it stays as it is, and nothing of this save is left beside it.
TEST_F(OriginalSettingsTest, AnotherInstancesCopyFinishedDuringTheReadIsTheCopy)
{
    struct Moment {
        const char* what;
        Fn fn;
        LONG code;
    };
    const Moment moments[] = {
        {"a subkey deleted under the walk", Fn::EnumKeyEx, ERROR_KEY_DELETED},
        {"a subkey gone before it is opened", Fn::OpenKeyEx, ERROR_FILE_NOT_FOUND},
        {"the walked key deleted", Fn::QueryInfoKey, ERROR_KEY_DELETED},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        copytest::Remove();
        copytest::PlantOddOriginals();
        // The other instance's copy: a whole one, made elsewhere from the same originals.
        const std::string elsewhere = copytest::WorkFolder() + "\\theirs.reg";
        DeleteFileA(elsewhere.c_str());
        ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettingsTo(W(elsewhere)));
        const std::string theirs = copytest::Bytes(elsewhere);
        bool done = false;
        RegistrySeam seam;
        seam.Refuse([&](const RegistrySeam::Call& c) -> LONG {
            if (done || c.fn != m.fn || !c.wide) return ERROR_SUCCESS;
            done = true;
            copytest::WriteBytes(copytest::Path(), theirs);
            return m.code;
        });
        EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
        EXPECT_TRUE(done);
        EXPECT_EQ(theirs, copytest::Bytes(copytest::Path()));
        EXPECT_EQ(std::vector<std::string>{"original-settings.reg"}, copytest::Listing(copytest::Folder()));
        EXPECT_EQ(0, seam.OpenHandles());
    }
}

// Where the copy cannot be written, nothing is left: no temporary file, no half-written copy.
TEST_F(OriginalSettingsTest, AProfileThatCannotBeWrittenLeavesNothing)
{
    struct Obstacle {
        const char* name;
        void (*plant)();
    };
    const Obstacle obstacles[] = {
        {"a plain file where the folder goes", [] { copytest::WriteBytes(copytest::Folder(), "in the way"); }},
        {"a folder where the copy goes",
         [] {
             CreateDirectoryA(copytest::Folder().c_str(), nullptr);
             CreateDirectoryA(copytest::Path().c_str(), nullptr);
         }},
    };
    for (const Obstacle& o : obstacles) {
        SCOPED_TRACE(o.name);
        copytest::Remove();
        o.plant();
        const std::vector<std::string> roaming = copytest::Listing(copytest::RoamingFolder());
        const std::vector<std::string> folder = copytest::Listing(copytest::Folder());
        EXPECT_EQ(OriginalsCopy::Failed, Save());
        EXPECT_EQ(roaming, copytest::Listing(copytest::RoamingFolder()));
        EXPECT_EQ(folder, copytest::Listing(copytest::Folder()));
    }
    copytest::Remove();
}

// A subtree the file cannot hold exactly (a name with a line break, a zero or a lone surrogate,
// a key path longer than the registry takes in one path, more than the copy may hold) is not
// saved half right, nor does it stop the copy: the copy says it is left in place and holds nothing
// of it, the other subtree and every value are saved, and the deletion leaves it as it is, as a
// setting not made, also in later runs of the same copy.
TEST_F(OriginalSettingsTest, WhatTheFormatCannotCarryIsLeftInPlace)
{
    struct Odd {
        const char* name;
        void (*plant)(HKEY);
    };
    const Odd odds[] = {
        {"a key name with a line break", [](HKEY g) { wreg::Create(g, u"two\nlines"); }},
        {"a key name with a carriage return", [](HKEY g) { wreg::Create(g, u"two\rlines"); }},
        {"a key name with a zero", [](HKEY g) { wreg::CreateNative(g, std::u16string(u"a\0b", 3)); }},
        {"a key name with a lone surrogate", [](HKEY g) { wreg::Create(g, std::u16string(1, char16_t(0xD800)) + u"x"); }},
        {"a value name with a line break", [](HKEY g) { wreg::SetDword(g, u"two\nlines", 1); }},
        {"a value name with a lone low surrogate", [](HKEY g) { wreg::SetDword(g, std::u16string(1, char16_t(0xDC00)), 1); }},
        {"a path of more than 32,767 characters", [](HKEY g) { LongNames(g, 130); }},
    };
    const std::string left = "\r\n; Left in place, not saved: HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + kGuid1 + "\r\n";
    for (const Odd& o : odds) {
        SCOPED_TRACE(o.name);
        copytest::Remove();
        Program("RemoveRemoteNamespaces").run();
        o.plant(wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1).get());
        regtest::WriteValue(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2 + "\\Inner", "v", {REG_DWORD, regtest::Dword(2)});
        const std::string guid1 = copytest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
        ASSERT_EQ(OriginalsCopy::Saved, Save());
        const std::string text = CopyText();
        ExpectScriptFrame(text);
        EXPECT_NE(std::string::npos, text.find(left));
        EXPECT_EQ(std::string::npos, text.find("\\" + kGuid1 + "]")) << "nothing of it";
        EXPECT_EQ(std::string::npos, text.find("\\" + kGuid1 + "\\"));
        EXPECT_NE(std::string::npos, text.find("\\" + kGuid2 + "\\Inner]\r\n\"v\"=dword:00000002\r\n"));
        EXPECT_NE(std::string::npos, text.find("\"NoNetCrawling\"="));
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(SettingShortfall::NotAllChanged, ApplySetting(*Program("RemoveRemoteNamespaces").setting));
            EXPECT_EQ(guid1, copytest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
            EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
            EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
        }
    }
    // Just short enough is saved.
    copytest::Remove();
    Program("RemoveRemoteNamespaces").run();
    LongNames(wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1).get(), 100);
    EXPECT_EQ(OriginalsCopy::Saved, Save());
    EXPECT_EQ(std::string::npos, CopyText().find("Left in place"));
    EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());
}

// A link in a subtree is saved as the key it is: its SymbolicLinkValue, never its target's
// content. Importing gives a plain key holding that value (regedit cannot make links), and the
// target is never touched.
TEST_F(OriginalSettingsTest, ALinkIsSavedAsItselfAndComesBackAsAPlainKey)
{
    const std::string precious = "SOFTWARE\\QzPrecious";
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, precious);
    regtest::WriteValue(HKEY_LOCAL_MACHINE, precious + "\\Inside", "keep", {REG_SZ, regtest::Sz("me")});
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    const std::u16string target = u"\\Registry\\Machine\\" + W(precious);
    wreg::MakeLink(wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1).get(), u"Link", target);
    const std::string preciousBefore = copytest::Snapshot(HKEY_LOCAL_MACHINE, precious);

    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string text = CopyText();
    EXPECT_NE(std::string::npos, text.find("\\" + kGuid1 + "\\Link]\r\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00,"));
    EXPECT_EQ(std::string::npos, text.find("keep")) << "the link was followed";
    EXPECT_EQ(std::string::npos, text.find("Inside"));

    Program("RemoveRemoteNamespaces").run();
    ASSERT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    // The same key and value as before, read as themselves...
    const std::string link = copytest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Link");
    EXPECT_NE(std::string::npos, link.find("SymbolicLinkValue type 6 =")) << link;
    // ...but no longer a link: opened the ordinary way it is itself, not the target.
    EXPECT_TRUE(regtest::ValueExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Link", "SymbolicLinkValue"));
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Link\\Inside"));
    EXPECT_EQ(preciousBefore, copytest::Snapshot(HKEY_LOCAL_MACHINE, precious));
    Program("RemoveRemoteNamespaces").run();
}

}  // namespace

namespace {

// The file as a strict reader of the format sees it: valid UTF-16 throughout, and inside quotes no
// escape but \\ and \". Strings the quotes cannot carry so are in hex.
TEST_F(OriginalSettingsTest, TheCopyHoldsOnlyWhatTheFormatHas)
{
    copytest::PlantOddOriginals();
    {
        wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
        const char16_t lone[] = {u'a', char16_t(0xD800), u'b', 0};
        wreg::SetValue(g1.get(), u"sz lone surrogate", REG_SZ, lone, sizeof lone);
        wreg::SetValue(g1.get(), u"sz line break", REG_SZ, u"one\ntwo", sizeof(u"one\ntwo"));
    }
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string bytes = copytest::Bytes(copytest::Path());
    const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) << "lone high surrogate at " << i;
            ++i;
        } else {
            ASSERT_FALSE(c >= 0xDC00 && c <= 0xDFFF) << "lone low surrogate at " << i;
        }
    }
    // Every backslash inside quotes is one of the two escapes.
    const std::string t = CopyText();
    for (std::size_t line = 0; line < t.size();) {
        const std::size_t end = t.find("\r\n", line);
        const std::string l = t.substr(line, end - line);
        line = end + 2;
        if (l.empty() || l[0] != '"') continue;
        bool quoted = false;
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (l[i] == '"') quoted = !quoted;
            else if (quoted && l[i] == '\\') {
                ASSERT_TRUE(i + 1 < l.size() && (l[i + 1] == '\\' || l[i + 1] == '"')) << l;
                ++i;
            }
        }
    }
    EXPECT_NE(std::string::npos, t.find("\"sz lone surrogate\"=hex(1):61,00,00,d8,62,00,00,00\r\n"));
    EXPECT_NE(std::string::npos, t.find("\"sz line break\"=hex(1):6f,00,6e,00,65,00,0a,00,74,00,77,00,6f,00,00,00\r\n"));
    EXPECT_NE(std::string::npos, t.find("\"sz breaks\"=hex(1):"));
    // And it all comes back.
    const std::string before = copytest::StateOfEverything();
    copytest::ApplyEveryTweak();
    ASSERT_EQ(0, copytest::Import(copytest::Path()));
    EXPECT_EQ(before, copytest::StateOfEverything());
}

// One limit for the writer and the reader: a subtree that would take the copy past it is left in
// place rather than written into a copy no later run would take; a file past it is no copy.
TEST_F(OriginalSettingsTest, ACopyIsNeverLargerThanWhatIsReadBack)
{
    Program("RemoveRemoteNamespaces").run();
    {
        // Each byte of binary data takes six in the file ("xx," in UTF-16).
        std::vector<BYTE> big(kLargestOriginalsCopy / 6 + 4096, 0x5A);
        wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
        wreg::SetValue(g1.get(), u"big", REG_BINARY, big.data(), DWORD(big.size()));
        wreg::Key g2 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2);
        wreg::SetDword(g2.get(), u"small", 3);
    }
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string bytes = copytest::Bytes(copytest::Path());
    EXPECT_LE(bytes.size(), kLargestOriginalsCopy);
    const std::string text = CopyText();
    EXPECT_NE(std::string::npos, text.find("; Left in place, not saved: HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + kGuid1 + "\r\n"));
    EXPECT_NE(std::string::npos, text.find("\\" + kGuid2 + "]\r\n\"small\"=dword:00000003\r\n"));
    EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
    SavedOriginals saved;
    EXPECT_EQ(OriginalsRead::Read, ReadOriginalSettings(OriginalSettingsPath(), saved));
    EXPECT_FALSE(Program("RemoveRemoteNamespaces").run());
    EXPECT_TRUE(regtest::ValueExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1, "big"));
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));

    // A file past the limit, however whole it looks, is no copy, for a run and a restore alike.
    std::string larger = bytes.substr(0, bytes.size() - 2 * 15);
    const std::string fill = "\r\n;" + std::string(kLargestOriginalsCopy / 2 - bytes.size() / 2 + 64, 'x') + "\r\n";
    std::string tail = text.substr(text.rfind("\r\n; The whole copy"));
    const WideText w = Widen(text.substr(0, text.rfind("\r\n; The whole copy")) + fill);
    larger = "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2);
    char digits[32];
    const WideText wt = Widen(tail);
    std::snprintf(digits, sizeof digits, "%020llu", static_cast<unsigned long long>(larger.size() + wt.str().size() * 2));
    tail.replace(tail.find("bytes.") - 21, 20, digits);
    const WideText closing = Widen(tail);
    larger += std::string(reinterpret_cast<const char*>(closing.str().data()), closing.str().size() * 2);
    ASSERT_GT(larger.size(), kLargestOriginalsCopy);
    copytest::WriteBytes(copytest::Path(), larger);
    EXPECT_EQ(OriginalsCopy::NotACopy, Save());
    EXPECT_EQ(OriginalsRead::NotACopy, ReadOriginalSettings(OriginalSettingsPath(), saved));
    copytest::Remove();
    Program("RemoveRemoteNamespaces").run();
}

// A later run looks at the copy's ends only (its first line and its closing lines, which count
// the file's bytes): anything cut, added or taken away fails that look whatever the file's size.
// What a forger keeps consistent at the ends is for the restore's full check to refuse.
TEST_F(OriginalSettingsTest, ALaterRunLooksAtTheCopysEndsAndTheRestoreAtAllOfIt)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string whole = copytest::Bytes(copytest::Path());
    const std::string block("\r\0\n\0[\0", 6);
    const std::size_t middle = whole.find(block, whole.size() / 2);
    ASSERT_NE(std::string::npos, middle);
    const std::string extra = copytest::Bytes(copytest::Path()).substr(middle, 200);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case refused[] = {
        {"a block inserted", whole.substr(0, middle) + extra + whole.substr(middle)},
        {"a block taken away", whole.substr(0, middle) + whole.substr(middle + 200)},
        {"the copy twice", whole + whole},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        copytest::WriteBytes(copytest::Path(), c.bytes);
        EXPECT_EQ(OriginalsCopy::NotACopy, Save());
        SavedOriginals saved;
        EXPECT_EQ(OriginalsRead::NotACopy, ReadOriginalSettings(OriginalSettingsPath(), saved));
    }
    // The same size, other bytes in the middle: the run's look passes it, the full check does not.
    std::string changed = whole;
    changed.replace(middle + 6, 2, std::string("(\0", 2));
    copytest::WriteBytes(copytest::Path(), changed);
    EXPECT_EQ(OriginalsCopy::AlreadyThere, Save());
    SavedOriginals saved;
    EXPECT_EQ(OriginalsRead::NotACopy, ReadOriginalSettings(OriginalSettingsPath(), saved));
    copytest::WriteBytes(copytest::Path(), whole);
    EXPECT_EQ(OriginalsRead::Read, ReadOriginalSettings(OriginalSettingsPath(), saved));
}

// A link on the way down to the two subkeys, or at NameSpace itself, is never followed: the keys
// it points to are neither saved nor deleted, the copy leaves both subtrees in place and a run
// counts the setting as not made.
TEST_F(OriginalSettingsTest, ALinkOnTheWayToTheSubkeysIsNotFollowed)
{
    const std::string target = "SOFTWARE\\QzClassesStandIn";
    const std::string remote = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer";
    struct Where {
        const char* what;
        std::string linkParent, linkName, below;  // below: the path from the target to the subkeys
    };
    const Where wheres[] = {
        {"NameSpace itself", remote, "NameSpace", ""},
        {"RemoteComputer, above it", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", "RemoteComputer", "\\NameSpace"},
    };
    for (const Where& w : wheres) {
        SCOPED_TRACE(w.what);
        copytest::Remove();
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, remote);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, target);
        for (const std::string& g : {kGuid1, kGuid2})
            regtest::WriteValue(HKEY_LOCAL_MACHINE, target + w.below + "\\" + g + "\\InprocServer32", "", {REG_SZ, regtest::Sz("shell32.dll")});
        wreg::MakeLink(wreg::Create(HKEY_LOCAL_MACHINE, w.linkParent).get(), W(w.linkName), u"\\Registry\\Machine\\" + W(target));
        ASSERT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\InprocServer32")) << "the link leads there";
        const std::string before = copytest::Snapshot(HKEY_LOCAL_MACHINE, target);

        ASSERT_EQ(OriginalsCopy::Saved, Save());
        const std::string text = CopyText();
        EXPECT_EQ(std::string::npos, text.find("InprocServer32"));
        EXPECT_EQ(std::string::npos, text.find("[-HKEY_LOCAL_MACHINE\\" + kNameSpace));
        for (const std::string& g : {kGuid1, kGuid2})
            EXPECT_NE(std::string::npos, text.find("; Left in place, not saved: HKEY_LOCAL_MACHINE\\" + kNameSpace + "\\" + g + "\r\n"));
        // Without the copy's word too: the link alone keeps them.
        copytest::Remove();
        EXPECT_EQ(SettingShortfall::NotAllChanged, ApplySetting(*Program("RemoveRemoteNamespaces").setting));
        EXPECT_EQ(before, copytest::Snapshot(HKEY_LOCAL_MACHINE, target));
        wreg::Remove(wreg::Create(HKEY_LOCAL_MACHINE, w.linkParent).get(), W(w.linkName));
    }
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, target);
    copytest::Remove();
}

// Names are matched as the registry matches them, beyond ASCII: a key of a saved subtree that
// the file spells with other case (Ω and ω are one name to the registry) is the same key.
TEST_F(OriginalSettingsTest, NamesMatchAsTheRegistryMatchesThem)
{
    Program("RemoveRemoteNamespaces").run();
    {
        wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
        wreg::Key omega = wreg::Create(g1.get(), u"Ωmega");
        wreg::Key inner = wreg::Create(omega.get(), u"inner");
        wreg::SetDword(inner.get(), u"v", 7);
    }
    ASSERT_EQ(OriginalsCopy::Saved, Save());
    const std::string text = CopyText();
    const std::string inner = "\\" + kGuid1 + "\\Ωmega\\inner]";
    const std::size_t at = text.find(inner);
    ASSERT_NE(std::string::npos, at);
    // The same copy, the inner key's line spelling its parent in lower case: same length, so the
    // closing line still counts right.
    std::string respelled = text;
    respelled.replace(at, inner.size(), "\\" + kGuid1 + "\\ωmega\\inner]");
    const WideText w = Widen(respelled);
    const std::string file = copytest::WorkFolder() + "\\respelled.reg";
    copytest::WriteBytes(file, "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2));
    SavedOriginals saved;
    ASSERT_EQ(OriginalsRead::Read, ReadOriginalSettings(W(file), saved));
    // Not so for a name the registry holds apart.
    respelled.replace(at, inner.size(), "\\" + kGuid1 + "\\Ｏmega\\inner]");
    const WideText other = Widen(respelled);
    copytest::WriteBytes(file, "\xFF\xFE" + std::string(reinterpret_cast<const char*>(other.str().data()), other.str().size() * 2));
    EXPECT_EQ(OriginalsRead::NotACopy, ReadOriginalSettings(W(file), saved));
    Program("RemoveRemoteNamespaces").run();
}

}  // namespace
