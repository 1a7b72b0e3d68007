// TRegistry against the real registry of the test prefix, watched and steered through the seam.
#include "support/gtest.h"

#include "platform/classlib/Registry.h"
#include "support/RegistrySeam.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Fn = RegistrySeam::Fn;

namespace {

// These tests drive TRegistry through opening keys, changing the root, writing and deleting
// values, and deleting whole subtrees, all against a live registry. Each step is judged twice: by
// the calls the fixture's seam recorded, with their key, name, access and result, and by what the
// registry holds afterwards. The log is usually cleared right before the step under test, so that
// counts, first and last entries speak of that step alone. Failures are made by giving the seam a
// refusal rule after the setup has succeeded. Once a test's objects are gone, the fixture checks
// that no handle stayed open.
const std::string kBase = "Software\\QZRegistryTest";

// GoogleTest builds a new fixture for each test, so refusal rules and logged calls do not carry
// over. TearDown runs after the test body has returned and its TRegistry locals are destroyed; a
// handle still open there was leaked by the object and is not merely waiting for its destructor.
class TRegistryTest : public ::testing::Test {
protected:
    // Cleaning happens before a test rather than after it, so keys left by an aborted run do no
    // harm. The keys of the last test stay in the registry until the next run.
    void SetUp() override { regtest::DeleteTree(HKEY_CURRENT_USER, kBase); }
    void TearDown() override
    {
        EXPECT_EQ(0, seam.OpenHandles()) << ::testing::PrintToString(seam.Trace());
        EXPECT_EQ(0, seam.StrayCloses());
    }
    RegistrySeam seam;
};

TEST_F(TRegistryTest, StartsAtCurrentUserWithFullAccessAndNoKey)
{
    TRegistry reg;
    EXPECT_EQ(HKEY_CURRENT_USER, reg.RootKey());
    EXPECT_EQ(REGSAM(0xF003F) | regtest::NativeView(), reg.Access());
    EXPECT_EQ(nullptr, reg.CurrentKey());
    EXPECT_TRUE(reg.LazyWrite());
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(HKEY_LOCAL_MACHINE, reg.RootKey());
    // The log was not cleared in this test, so this covers construction as well as the change of
    // root.
    EXPECT_TRUE(seam.Calls().empty()) << "nothing to close, nothing to call";
}

// How a path is resolved and which call carries it.
TEST_F(TRegistryTest, OpenKeyResolvesPathsAndPassesThemAsStored)
{
    // A row gives the arguments of OpenKey and the single call they must turn into. The pair base
    // and name is what tells a relative path from an absolute one: with the scratch key open, "C"
    // goes out as name "C" from that key, while a leading backslash is dropped and the rest goes
    // out from HKCU.
    struct Case {
        const char* label;
        const char* first;  // opened before, or nullptr
        std::string path;
        bool canCreate;
        Fn fn;
        std::string base;  // key the call starts from
        std::string name;  // subkey exactly as passed
        bool result;
        std::string openedKey;  // that ends up open ("" when none)
    };
    const std::string hkcuBase = "HKCU\\" + kBase;
    const Case cases[] = {
        {"relative, nothing open", nullptr, kBase + "\\A", true, Fn::CreateKeyEx, "HKCU",
         kBase + "\\A", true, "HKCU\\" + kBase + "\\A"},
        {"trailing backslash kept", nullptr, kBase + "\\B\\", true, Fn::CreateKeyEx, "HKCU",
         kBase + "\\B\\", true, "HKCU\\" + kBase + "\\B"},
        {"relative to the open key", kBase.c_str(), "C", true, Fn::CreateKeyEx, hkcuBase, "C",
         true, hkcuBase + "\\C"},
        {"absolute from the root", kBase.c_str(), "\\" + kBase + "\\D", true, Fn::CreateKeyEx,
         "HKCU", kBase + "\\D", true, hkcuBase + "\\D"},
        {"no creation, existing", kBase.c_str(), "\\" + kBase, false, Fn::OpenKeyEx, "HKCU",
         kBase, true, hkcuBase},
        {"no creation, absent", kBase.c_str(), "E", false, Fn::OpenKeyEx, hkcuBase, "E", false,
         hkcuBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row starts without the scratch key, so "E" is truly absent in the last one. The
        // row that opens an existing key without creation finds it only because the first open
        // below has created it.
        regtest::DeleteTree(HKEY_CURRENT_USER, kBase);
        TRegistry reg;
        if (c.first) {
            ASSERT_TRUE(reg.OpenKey(c.first, true));
        }
        // Drops the calls of the preparatory open, so that the first call in the log belongs to
        // the open under test.
        seam.ClearLog();
        EXPECT_EQ(c.result, reg.OpenKey(c.path, c.canCreate));

        ASSERT_FALSE(seam.Calls().empty());
        // Taking the first call also checks the order: a close made ahead of the open would stand
        // here instead and fail the comparison of fn.
        const RegistrySeam::Call& call = seam.Calls().front();
        EXPECT_EQ(c.fn, call.fn);
        EXPECT_EQ(c.base, call.key);
        EXPECT_EQ(c.name, call.name);
        EXPECT_EQ(REGSAM(0xF003F) | regtest::NativeView(), call.access);
        if (c.fn == Fn::CreateKeyEx) {
            EXPECT_EQ(DWORD(REG_OPTION_NON_VOLATILE), call.options);
        }
        // The key open before is closed only once the new one is open.
        const size_t closes = seam.CallsOf(Fn::CloseKey).size();
        // A close is due only when there was a key to replace and the new open succeeded. In the
        // "E" row the open fails, so the count is 0 and the scratch key remains the current one.
        EXPECT_EQ(c.first && c.result ? 1u : 0u, closes);
        EXPECT_EQ(c.openedKey, seam.PathOf(reg.CurrentKey()));
        if (!c.canCreate && !c.result) {
            EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\E"));
        }
    }
}

TEST_F(TRegistryTest, FailedOpenKeepsThePreviousKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    const HKEY before = reg.CurrentKey();
    seam.RefuseOpensUnder(HKEY_CURRENT_USER);
    seam.ClearLog();
    EXPECT_FALSE(reg.OpenKey("Other", true));
    EXPECT_EQ(before, reg.CurrentKey());
    EXPECT_TRUE(seam.CallsOf(Fn::CloseKey).empty());
    // An equal handle value does not prove that the handle still works; a write through it that
    // reaches the old key does.
    reg.WriteInteger("Still", 7);
    EXPECT_EQ(regtest::Dword(7), regtest::ReadValue(HKEY_CURRENT_USER, kBase, "Still").data);
}

TEST_F(TRegistryTest, ChangingTheRootClosesTheOpenKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    seam.ClearLog();
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_NE(nullptr, reg.CurrentKey()) << "same root: the key stays open";
    EXPECT_TRUE(seam.Calls().empty());

    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(nullptr, reg.CurrentKey());
    // The whole trace is compared, so the change of root closes the old key and opens nothing on
    // the new root by itself.
    EXPECT_THAT(seam.Trace(), ElementsAre("CloseKey HKCU\\" + kBase));
    ASSERT_TRUE(reg.OpenKey("Software\\QZRegistryTest", true));
    EXPECT_EQ("HKLM\\Software\\QZRegistryTest", seam.PathOf(reg.CurrentKey()));
    // SetUp clears only the HKEY_CURRENT_USER side, so this test has to remove its key under
    // HKEY_LOCAL_MACHINE itself.
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, "Software\\QZRegistryTest");
}

TEST_F(TRegistryTest, WritesStoreTypeAndExactBytes)
{
    struct Case {
        const char* name;
        bool isString;
        DWORD number;
        const char* text;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    // Numbers are stored low byte first, so 0x12345678 becomes 78 56 34 12. Strings include their
    // terminating zero in the data: "Yes" takes four bytes, and an empty string is still one byte
    // long, not zero.
    const Case cases[] = {
        {"Zero", false, 0, nullptr, REG_DWORD, {0, 0, 0, 0}},
        {"One", false, 1, nullptr, REG_DWORD, {1, 0, 0, 0}},
        {"Mixed", false, 0x12345678, nullptr, REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Max", false, 0xFFFFFFFF, nullptr, REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Empty", true, 0, "", REG_SZ, {0}},
        {"Y", true, 0, "Y", REG_SZ, {'Y', 0}},
        {"No", true, 0, "No", REG_SZ, {'N', 'o', 0}},
        {"Yes", true, 0, "Yes", REG_SZ, {'Y', 'e', 's', 0}},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.ClearLog();
        if (c.isString)
            reg.WriteString(c.name, c.text);
        else
            reg.WriteInteger(c.name, c.number);
        // A write is exactly one call, with no query or flush around it. The log is cleared in
        // each round to keep this count to the write alone.
        ASSERT_EQ(1u, seam.Calls().size());
        EXPECT_EQ(c.type, seam.Calls()[0].type);
        EXPECT_EQ(c.bytes, seam.Calls()[0].data);
        // The call's data shows what was passed; reading the value back shows that the registry
        // kept the same type and bytes.
        const regtest::Value stored = regtest::ReadValue(HKEY_CURRENT_USER, kBase, c.name);
        EXPECT_EQ(c.type, stored.type);
        EXPECT_EQ(c.bytes, stored.data);
    }
}

TEST_F(TRegistryTest, RefusedWriteRaisesNamingTheValue)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    seam.RefuseWrite("Enable");
    try {
        reg.WriteString("Enable", "Y");
        // Without this a write that failed silently would pass the test, since the handler below
        // would simply not run.
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ("Failed to set data for 'Enable'", e.Message());
    }
    EXPECT_THROW(reg.WriteInteger("Enable", 1), ERegistryException);
    // Covers both refused writes above, the string and the number.
    EXPECT_FALSE(regtest::ValueExists(HKEY_CURRENT_USER, kBase, "Enable"));

    TRegistry closed;  // no key open: the registry refuses, and so do we
    EXPECT_THROW(closed.WriteInteger("Loose", 1), ERegistryException);
}

TEST_F(TRegistryTest, DeleteValueReportsWhetherItWasThere)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    reg.WriteInteger("Gone", 1);
    EXPECT_TRUE(reg.DeleteValue("Gone"));
    EXPECT_FALSE(regtest::ValueExists(HKEY_CURRENT_USER, kBase, "Gone"));
    // The second deletion finds nothing and answers false; unlike a refused write, it does not
    // raise.
    EXPECT_FALSE(reg.DeleteValue("Gone"));
}

// A tree T with subkeys of different name lengths (the name buffer must fit the longest) and
// nested levels below.
const std::vector<std::string> kTree = {
    "T\\a\\x", "T\\a\\yy", "T\\bb", "T\\ccc\\p\\deep", "T\\ccc\\q",
};

// Only the deepest paths are listed in kTree; T, T\a, T\ccc and T\ccc\p come into being on the
// way. That makes nine keys counting T. The value on T\bb makes the walk delete a key that is not
// empty of values.
void MakeTree()
{
    for (const std::string& k : kTree) regtest::CreateKey(HKEY_CURRENT_USER, kBase + "\\" + k);
    regtest::WriteValue(HKEY_CURRENT_USER, kBase + "\\T\\bb", "v", {REG_DWORD, regtest::Dword(1)});
}

// The tree made again from nothing, with kBase open in `reg`.
void MakeTreeAgain(TRegistry& reg)
{
    regtest::DeleteTree(HKEY_CURRENT_USER, kBase);
    MakeTree();
    ASSERT_TRUE(reg.OpenKey(kBase, true));
}

// Deleting a subkey moves the ones after it down by one index. Going from the last index to the
// first leaves the indexes still to be visited unchanged: once ccc at 2 is gone, 1 is still bb and
// 0 is still a. Going upwards with the count taken at the start would skip keys.
TEST_F(TRegistryTest, DeleteKeyRemovesTheSubtreeDeepestFirstHighestIndexFirst)
{
    MakeTree();
    // Index order is what the registry enumerates; expect the walk to go from the last down.
    const auto top = regtest::Subkeys(HKEY_CURRENT_USER, kBase + "\\T");
    // The deletion order expected below rests on these indexes, so a different enumeration order
    // stops the test here.
    ASSERT_THAT(top, ElementsAre("a", "bb", "ccc"));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    const HKEY open = reg.CurrentKey();
    seam.ClearLog();
    EXPECT_TRUE(reg.DeleteKey("T"));
    EXPECT_EQ(open, reg.CurrentKey()) << "the remembered key is open again";

    const std::string t = "HKCU\\" + kBase + "\\T";
    std::vector<std::string> deletions;
    for (const auto& c : seam.CallsOf(Fn::DeleteKey)) {
        EXPECT_EQ(ERROR_SUCCESS, c.result) << c.key << " " << c.name;
        // The handle's path and the name are kept apart by a space, which shows that a key is
        // deleted by its name from its parent's handle. Within ccc, q at index 1 goes first, then
        // deep, then p, which is empty by then, and finally ccc.
        deletions.push_back(c.key + " " + c.name);
    }
    EXPECT_THAT(deletions, ElementsAreArray({
                               t + "\\ccc q",
                               t + "\\ccc\\p deep",
                               t + "\\ccc p",
                               t + " ccc",
                               t + " bb",
                               t + "\\a yy",
                               t + "\\a x",
                               t + " a",
                               "HKCU\\" + kBase + " T",
                           }));

    // T is asked for its size, then enumerated from the highest index down with a buffer that
    // holds the longest name plus its zero.
    std::vector<std::string> walkOfT;
    for (const auto& c : seam.Calls()) {
        // Keeps only the calls made on T's own handle. One query reports 3 subkeys with a longest
        // name of 3 characters, so the buffer length is 4 for all three names, even for "a".
        if (c.key != t) continue;
        if (c.fn == Fn::QueryInfoKey) walkOfT.push_back("query " + std::to_string(c.subkeys) +
                                                        " " + std::to_string(c.longestSubkey));
        if (c.fn == Fn::EnumKeyEx)
            walkOfT.push_back("enum " + std::to_string(c.index) + " " + c.name + " len " +
                              std::to_string(c.length));
    }
    EXPECT_THAT(walkOfT, ElementsAre("query 3 3", "enum 2 ccc len 4", "enum 1 bb len 4",
                                     "enum 0 a len 4"));
    // The walk reads names as stored and opens every key as itself, never what a link points to.
    for (const auto& c : seam.Calls()) {
        // Closing takes no name, so the question of wide or narrow text does not arise.
        if (c.fn == Fn::CloseKey) continue;
        EXPECT_TRUE(c.wide) << RegistrySeam::Name(c.fn) << " " << c.key << " " << c.name;
        if (c.fn == Fn::OpenKeyEx) {
            // Without this option a link would be opened as its target, and the walk would go on
            // to delete the target's subkeys, which lie outside the tree.
            EXPECT_EQ(DWORD(REG_OPTION_OPEN_LINK), c.options) << c.name;
            EXPECT_EQ(REGSAM(0xF003F) | regtest::NativeView(), c.access) << c.name;
        }
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\T"));
    EXPECT_TRUE(regtest::KeyExists(HKEY_CURRENT_USER, kBase));

    // The open key is usable afterwards: writes land where they did before.
    reg.WriteInteger("After", 2);
    EXPECT_TRUE(regtest::ValueExists(HKEY_CURRENT_USER, kBase, "After"));
}

TEST_F(TRegistryTest, DeleteKeySurvivesFailuresInsideTheWalk)
{
    struct Case {
        const char* label;
        std::function<void(RegistrySeam&)> refuse;
        bool result;
        std::vector<std::string> remaining;  // keys below kBase still there afterwards
        std::vector<std::string> gone;
    };
    const Case cases[] = {
        {"query of T fails: nothing below is visited",
         [](RegistrySeam& s) { s.RefuseQueryInfo("\\T"); }, false,
         {"T", "T\\a\\x", "T\\bb", "T\\ccc\\p\\deep"}, {}},
        {"query of a nested key fails: only its subtree stays",
         [](RegistrySeam& s) { s.RefuseQueryInfo("\\T\\ccc"); }, false,
         {"T", "T\\ccc\\p\\deep", "T\\ccc\\q"}, {"T\\a", "T\\bb"}},
        {"one enumeration index fails: that subkey is skipped, the rest go",
         [](RegistrySeam& s) { s.RefuseEnum("\\T", 1); }, false, {"T", "T\\bb"},
         {"T\\a", "T\\ccc"}},
        {"a subkey that cannot be opened is still deleted when it is a leaf",
         [](RegistrySeam& s) { s.RefuseOpenOf("bb"); }, true, {}, {"T"}},
        {"a subkey that cannot be opened keeps its own subkeys, and so its parent stays",
         [](RegistrySeam& s) { s.RefuseOpenOf("ccc"); }, false,
         {"T", "T\\ccc\\p\\deep", "T\\ccc\\q"}, {"T\\a", "T\\bb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRegistry reg;
        ASSERT_NO_FATAL_FAILURE(MakeTreeAgain(reg));
        const HKEY open = reg.CurrentKey();
        c.refuse(seam);
        seam.ClearLog();
        EXPECT_EQ(c.result, reg.DeleteKey("T"));
        seam.ClearRules();
        EXPECT_EQ(open, reg.CurrentKey());
        // T's own deletion is attempted last whatever happened below it, then its handle closed.
        const std::vector<std::string> trace = seam.Trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ("DeleteKey HKCU\\" + kBase + " T",
                  trace[trace.size() - 2].substr(0, ("DeleteKey HKCU\\" + kBase + " T").size()));
        EXPECT_EQ("CloseKey HKCU\\" + kBase + "\\T", trace.back());
        for (const auto& k : c.remaining)
            EXPECT_TRUE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\" + k)) << k;
        for (const auto& k : c.gone)
            EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\" + k)) << k;
        EXPECT_EQ(1, seam.OpenHandles()) << "only the object's own key";
    }
}

TEST_F(TRegistryTest, DeleteKeyOfAnAbsentOrAbsoluteName)
{
    regtest::CreateKey(HKEY_CURRENT_USER, kBase + "\\Abs\\Sub");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase, true));
    seam.ClearLog();
    // Absent: the open finds nothing, the open key's list of subkeys confirms it, and the key
    // is not opened again.
    EXPECT_FALSE(reg.DeleteKey("Missing"));
    EXPECT_THAT(seam.Trace(), ElementsAre("OpenKeyEx HKCU\\" + kBase + " Missing -> failed",
                                          "QueryInfoKey HKCU\\" + kBase, "EnumKeyEx HKCU\\" + kBase + " #0 Abs"));
    // A leading backslash starts from the root even while a key is open.
    EXPECT_TRUE(reg.DeleteKey("\\" + kBase + "\\Abs"));
    EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\Abs"));
    EXPECT_EQ("HKCU", seam.CallsOf(Fn::DeleteKey).back().key);
}

// A key that is absent when the deletion reaches it, at the top or gone from below it after its
// name was read, is opened once and never asked for again (a deletion without a handle would open
// it a second time).
TEST_F(TRegistryTest, DeleteKeyOpensAnAbsentKeyOnce)
{
    struct Case {
        const char* label;
        std::string deleted;  // the key asked to be deleted
        std::string absent;   // the key that is absent when its open comes
        std::string goneBeforeItsOpen;  // removed then, behind the seam's back; "" for none
        TKeyDeletion result;
    };
    const Case cases[] = {
        {"the key itself", "Missing", "Missing", "", TKeyDeletion::WasAbsent},
        {"a subkey that went after its name was read", "T", "bb", kBase + "\\T\\bb", TKeyDeletion::Deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRegistry reg;
        ASSERT_NO_FATAL_FAILURE(MakeTreeAgain(reg));
        seam.Refuse([&c](const RegistrySeam::Call& call) {
            if (!c.goneBeforeItsOpen.empty() && call.fn == Fn::OpenKeyEx && call.name == c.absent)
                regtest::DeleteTree(HKEY_CURRENT_USER, c.goneBeforeItsOpen);
            return LONG(ERROR_SUCCESS);
        });
        seam.ClearLog();
        EXPECT_EQ(c.result, reg.DeleteKeyTree(c.deleted));
        seam.ClearRules();
        int opens = 0;
        for (const auto& call : seam.CallsOf(Fn::OpenKeyEx)) {
            if (call.name != c.absent) continue;
            ++opens;
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, call.result);
        }
        EXPECT_EQ(1, opens) << ::testing::PrintToString(seam.Trace());
        for (const auto& call : seam.CallsOf(Fn::DeleteKey))
            EXPECT_NE(c.absent, call.name) << "asked for again: " << ::testing::PrintToString(seam.Trace());
        EXPECT_FALSE(regtest::KeyExists(HKEY_CURRENT_USER, kBase + "\\" + c.deleted));
    }
}

// An empty name is no subkey: nothing is asked of the registry, and the open key and everything
// below it stay (opened by "", the key itself would have been walked and emptied).
TEST_F(TRegistryTest, DeleteKeyOfAnEmptyNameTouchesNothing)
{
    // T is made the current key so that mistaking the empty name for it would have a filled tree
    // to destroy.
    MakeTree();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBase + "\\T", true));
    seam.ClearLog();
    EXPECT_FALSE(reg.DeleteKey(""));
    // With its leading backslash taken off, this name is empty as well, but it starts from the
    // root: opened, it would be HKEY_CURRENT_USER itself.
    EXPECT_FALSE(reg.DeleteKey("\\"));
    EXPECT_TRUE(seam.Calls().empty()) << ::testing::PrintToString(seam.Trace());
    // The eight are the keys below T: a, x, yy, bb, ccc, p, deep and q.
    EXPECT_EQ(8u, regtest::KeyTree(HKEY_CURRENT_USER, kBase + "\\T").size());
}

TEST_F(TRegistryTest, DestructionClosesTheOpenKey)
{
    {
        // The inner block ends the object's life before the trace is read.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kBase, true));
        ASSERT_TRUE(reg.OpenKey("Inner", true));
        EXPECT_EQ(1, seam.OpenHandles()) << "the second open closed the first key";
    }
    EXPECT_EQ("CloseKey HKCU\\" + kBase + "\\Inner", seam.Trace().back());
}

}  // namespace
