// Putting the copy of the original settings back from inside the program: every state comes back
// exactly, what other software wrote later beside the program's values stays, a file that is not
// the program's own whole copy is refused with nothing written, and what does not read back as
// the copy says is reported.
#include "support/gtest.h"

#include <cstdio>
#include "engine/Catalogue.h"
#include "engine/DefaultsRestore.h"
#include "engine/OriginalSettings.h"
#include "engine/OriginalsRestore.h"
#include "engine/StatusTexts.h"
#include "support/OriginalCopy.h"

using namespace expectedsettings;
using wreg::W;
using Fn = RegistrySeam::Fn;

namespace {

const std::string kDfrg = "SOFTWARE\\Microsoft\\Dfrg";
const std::string kPolicies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
const std::string kFileSystem = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
const std::string kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

// What other software writes after the run, beside and below the program's values.
struct Later {
    HKEY root;
    std::string path, name;
};
const Later kLater[] = {
    {HKEY_CURRENT_USER, kPolicies + "\\System", "DisableTaskMgr"},
    {HKEY_CURRENT_USER, kPolicies + "\\Explorer", "NoDriveTypeAutoRun"},
    {HKEY_CURRENT_USER, kAdvanced, "HideFileExt"},
    {HKEY_LOCAL_MACHINE, kFileSystem, "LongPathsEnabled"},
    {HKEY_LOCAL_MACHINE, kDfrg + "\\Statistics", "Last"},
    {HKEY_LOCAL_MACHINE, kDfrg + "\\BootOptimizeFunction", "Later"},
    {HKEY_LOCAL_MACHINE, kNameSpace + "\\{Later}", "v"},
};

void WriteLater()
{
    for (const Later& l : kLater) regtest::WriteValue(l.root, l.path, l.name, {REG_DWORD, regtest::Dword(1)});
}
// Whether each is still there; takes them away again.
void ExpectLaterKeptAndTakeThemAway()
{
    for (const Later& l : kLater) {
        EXPECT_TRUE(regtest::ValueExists(l.root, l.path, l.name)) << l.path << " " << l.name;
        regtest::DeleteValue(l.root, l.path, l.name);
    }
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Later}");
}

void AFreshPrefixAsMuchAsAbsent()
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer");
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kDfrg);
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kFileSystem);
    regtest::DeleteTree(HKEY_CURRENT_USER, kPolicies);
    regtest::DeleteTree(HKEY_CURRENT_USER, kAdvanced);
}
void Nothing() {}
void NameSpaceHeldAndOtherData()
{
    for (const Expected& p : Procedures())
        if (copytest::IsTweak(p)) PlantSentinels(p);
    wreg::Key g2 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2);
    copytest::PlantOddSubkeys(g2.get());
}

// The bytes of a UTF-8 text as the copy's file holds it (UTF-16LE, byte-order mark).
std::string FileBytes(const std::string& text)
{
    const WideText w = Widen(text);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(w.str().data()), w.str().size() * 2);
}

// The closing line a whole copy of `size` bytes ends in, and a text given it with its byte count
// made right: what a forger who knows the format would write.
std::string ClosingLine(unsigned long long size)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%020llu", size);
    return "\r\n; The whole copy of the original settings, " + std::string(digits) + " bytes.\r\n\r\n";
}
std::string Forged(const std::string& body)
{
    const std::size_t chars = 1 + Widen(body).str().size() + Widen(ClosingLine(0)).str().size();
    return FileBytes(body + ClosingLine(2 * chars));
}

// The copy with the last digit of its byte count changed.
std::string OtherCount(std::string whole)
{
    const std::size_t digit = whole.size() - 2 * std::string(" bytes.\r\n\r\n").size() - 2;
    whole[digit] = whole[digit] == '1' ? '2' : '1';
    return whole;
}

class OriginalsRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copytest::Remove();
        Program("RemoveRemoteNamespaces").run();
    }
    void TearDown() override { copytest::Remove(); }
    static std::string CopyText() { return copytest::Text(copytest::Bytes(copytest::Path())); }
};

// For each state: the copy, a run's changes (or the Restore dialog's), other software's writes
// after them, then the program's own restore: exactly the originals back, the rest kept.
TEST_F(OriginalsRestoreTest, EveryStateComesBackAndWhatOthersWroteStays)
{
    struct State {
        const char* name;
        void (*plant)();
    };
    const State states[] = {
        {"as the test prefix has it", &Nothing},
        {"every key a run creates absent", &AFreshPrefixAsMuchAsAbsent},
        {"odd originals", &copytest::PlantOddOriginals},
        {"both subtrees there, other data everywhere", &NameSpaceHeldAndOtherData},
    };
    for (const State& s : states) {
        for (bool dialog : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (dialog ? ", then Restore..." : ", then the tweaks"));
            copytest::Remove();
            Program("RemoveRemoteNamespaces").run();
            s.plant();
            const std::string before = copytest::StateOfEverything();
            if (dialog) {
                ASSERT_EQ(DefaultsRestore::Restored, RestoreDefaults());
            } else {
                ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
                copytest::ApplyEveryTweak();
            }
            ASSERT_NE(before, copytest::StateOfEverything()) << "nothing changed";
            WriteLater();
            // Another program's subtree at a saved subkey's place, after the run: the copy's comes back.
            regtest::WriteValue(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2 + "\\Theirs", "x", {REG_DWORD, regtest::Dword(5)});
            EXPECT_EQ(OriginalsRestore::Restored, RestoreOriginalSettings());
            ExpectLaterKeptAndTakeThemAway();
            EXPECT_EQ(before, copytest::StateOfEverything());
        }
    }
}

// Restore... before any Optimize...: the copy is saved first, so the originals are the ones from
// before the defaults, and a later run keeps them.
TEST_F(OriginalsRestoreTest, RestoreBeforeAnyRunKeepsTheOriginals)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    ASSERT_FALSE(copytest::Exists(copytest::Path()));
    EXPECT_EQ(DefaultsRestore::Restored, RestoreDefaults());
    ASSERT_TRUE(copytest::Exists(copytest::Path()));
    EXPECT_NE(std::string::npos, CopyText().find("\"OptimizeComplete\"=hex:01,02,03\r\n\"Enable\"=-\r\n"));
    EXPECT_EQ(std::string::npos, CopyText().find("\"No\""));
    EXPECT_EQ(OriginalsCopy::AlreadyThere, SaveOriginalSettings());
    copytest::ApplyEveryTweak();
    EXPECT_EQ(OriginalsRestore::Restored, RestoreOriginalSettings());
    EXPECT_EQ(before, copytest::StateOfEverything());
}

// Where the copy cannot be saved, Restore... changes nothing and says why.
TEST_F(OriginalsRestoreTest, RestoreWithoutACopyChangesNothing)
{
    copytest::PlantOddOriginals();
    const std::string before = copytest::StateOfEverything();
    const struct {
        const char* what;
        std::string bytes;
        bool folder;
    } obstacles[] = {
        {"a plain file where the folder goes", "in the way", false},
        {"a file at the copy's name that is not a copy", "\xFF\xFEnot the originals", true},
    };
    for (const auto& o : obstacles) {
        SCOPED_TRACE(o.what);
        copytest::Remove();
        if (o.folder) CreateDirectoryA(copytest::Folder().c_str(), nullptr);
        copytest::WriteBytes(o.folder ? copytest::Path() : copytest::Folder(), o.bytes);
        RegistrySeam seam;
        const DefaultsRestore result = RestoreDefaults();
        EXPECT_EQ(DefaultsRestore::OriginalsUnsaved, result);
        EXPECT_STREQ(kNotRestoredOriginalsText, DefaultsRestoreText(result));
        for (Fn writer : {Fn::CreateKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey})
            EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
        EXPECT_EQ(before, copytest::StateOfEverything());
        EXPECT_EQ(o.bytes, copytest::Bytes(o.folder ? copytest::Path() : copytest::Folder()));
    }
    copytest::Remove();
}

// Only the program's own whole copy is put back: anything else is refused before any write, and
// the registry is as it was.
TEST_F(OriginalsRestoreTest, AFileThatIsNotTheProgramsOwnWholeCopyIsRefused)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
    const std::string whole = copytest::Bytes(copytest::Path());
    const std::string text = CopyText();
    const std::size_t closing = text.rfind("\r\n; The whole copy");
    ASSERT_NE(std::string::npos, closing);
    const std::string body = text.substr(0, closing);
    const std::string header = "Windows Registry Editor Version 5.00\r\n";
    const std::string hklm = "HKEY_LOCAL_MACHINE\\", hkcu = "HKEY_CURRENT_USER\\";
    const std::string run = "\r\n[" + hklm + "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n\"planted\"=\"x\"\r\n";
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = body;
        const std::size_t at = b.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) b.replace(at, from.size(), to);
        return Forged(b);
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"a byte-order mark alone", "\xFF\xFE"},
        {"random bytes", "\x13\x37\xC0\xFF\xEE random \x00\x01"},
        {"the copy cut in half", whole.substr(0, whole.size() / 2)},
        {"the copy less its last byte", whole.substr(0, whole.size() - 1)},
        {"keys that cover everything", Forged(header + "\r\n[-" + hklm + "SOFTWARE]\r\n\r\n[-" + hklm + "SYSTEM]\r\n\r\n[-" +
                                              hkcu + "Software]\r\n")},
        {"the copy and an autostart block at its end", Forged(body + run)},
        {"the copy and an autostart block after its closing line", whole + FileBytes(run + "\r\n").substr(2)},
        {"the copy and an autostart block between its blocks",
         replaced("\r\n[" + hklm + "SYSTEM\\CurrentControlSet\\Services\\stisvc]", run + "\r\n[" + hklm +
                                                                                    "SYSTEM\\CurrentControlSet\\Services\\stisvc]")},
        {"a value added to a block", replaced("\"Start\"=\"3\"\r\n", "\"Start\"=\"3\"\r\n\"planted\"=dword:00000001\r\n")},
        {"a block of another key", replaced("[" + hklm + "SYSTEM\\CurrentControlSet\\Services\\stisvc]",
                                            "[" + hklm + "SYSTEM\\CurrentControlSet\\Services\\Other]")},
        {"a key deletion instead of a value's", replaced("\r\n[" + hkcu + "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\r\n\"NoNetCrawling\"=-\r\n",
                                                         "\r\n[-" + hkcu + "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced]\r\n")},
        {"a deletion of the subkeys' own key", replaced("\r\n[-" + hklm + kNameSpace + "\\" + kGuid2 + "]",
                                                        "\r\n[-" + hklm + kNameSpace + "]")},
        {"a subtree block outside the subtree", replaced("\\" + kGuid1 + "\\日本語]", "\\{Elsewhere}]")},
        {"an escape the format does not have", replaced("\"Start\"=\"3\"", "\"Start\"=\"3\\n\"")},
        {"a dword in another spelling", replaced("\"EnablePrefetcher\"=dword:00000002", "\"EnablePrefetcher\"=dword:2")},
        {"a closing line counting other bytes", OtherCount(whole)},
    };
    const std::string before = copytest::StateOfEverything();
    const std::string file = copytest::WorkFolder() + "\\not-the-copy.reg";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        copytest::WriteBytes(file, c.bytes);
        RegistrySeam seam;
        EXPECT_EQ(OriginalsRestore::NotACopy, RestoreOriginalSettingsFrom(W(file)));
        for (Fn writer : {Fn::CreateKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey})
            EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
        EXPECT_EQ(before, copytest::StateOfEverything());
        EXPECT_EQ(c.bytes, copytest::Bytes(file));
    }
    // The copy itself, next to them, is taken.
    copytest::ApplyEveryTweak();
    EXPECT_EQ(OriginalsRestore::Restored, RestoreOriginalSettingsFrom(W(copytest::Path())));
    EXPECT_EQ(before, copytest::StateOfEverything());
    EXPECT_EQ(OriginalsRestore::NoCopy, RestoreOriginalSettingsFrom(W(copytest::WorkFolder() + "\\never-there.reg")));
}

// What does not read back as the copy says (a write that did not take) is a failure; keys that
// cannot be opened for lack of rights are told apart, the rest still written.
TEST_F(OriginalsRestoreTest, WhatDoesNotReadBackAsSavedIsReported)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
    copytest::ApplyEveryTweak();
    {
        // Something changes a value between the write and the read back.
        RegistrySeam seam;
        bool changed = false;
        seam.Refuse([&](const RegistrySeam::Call& c) {
            if (!changed && c.fn == Fn::QueryValue) {
                changed = true;
                regtest::WriteValue(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\stisvc", "Start",
                                    {REG_DWORD, regtest::Dword(4)});
            }
            return LONG(ERROR_SUCCESS);
        });
        EXPECT_EQ(OriginalsRestore::Failed, RestoreOriginalSettings());
        EXPECT_TRUE(changed);
        EXPECT_EQ(0, seam.OpenHandles());
    }
    {
        RegistrySeam seam;
        seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);
        EXPECT_EQ(OriginalsRestore::AccessRefused, RestoreOriginalSettings());
        EXPECT_EQ(0, seam.OpenHandles());
    }
    EXPECT_FALSE(regtest::ValueExists(HKEY_CURRENT_USER, kPolicies + "\\Explorer", "NoSaveSettings"));
    // A write refused outright.
    {
        RegistrySeam seam;
        seam.Refuse([](const RegistrySeam::Call& c) {
            return c.fn == Fn::SetValueEx && c.name == "Start" ? LONG(ERROR_WRITE_FAULT) : LONG(ERROR_SUCCESS);
        });
        EXPECT_EQ(OriginalsRestore::Failed, RestoreOriginalSettings());
    }
    EXPECT_EQ(OriginalsRestore::Restored, RestoreOriginalSettings());
}

// The restore writes through the program's registry layer only: the wide functions, in the native
// view, every handle closed.
TEST_F(OriginalsRestoreTest, WritesThroughTheRegistryLayerInTheNativeView)
{
    copytest::PlantOddOriginals();
    ASSERT_EQ(OriginalsCopy::Saved, SaveOriginalSettings());
    copytest::ApplyEveryTweak();
    RegistrySeam seam;
    EXPECT_EQ(OriginalsRestore::Restored, RestoreOriginalSettings());
    EXPECT_FALSE(seam.CallsOf(Fn::SetValueEx).empty());
    for (const RegistrySeam::Call& c : seam.Calls()) {
        if (c.fn == Fn::CreateKeyEx || c.fn == Fn::OpenKeyEx) {
            EXPECT_EQ(regtest::NativeView(), c.access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY)) << c.target;
        }
        if (c.fn == Fn::SetValueEx) {
            EXPECT_TRUE(c.wide) << c.name;
        }
    }
    EXPECT_EQ(0, seam.OpenHandles());
    EXPECT_EQ(0, seam.StrayCloses());
}

}  // namespace
