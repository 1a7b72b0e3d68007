// Reading the registry for the copy of the original settings: what a walk sees and opens, links,
// any depth, absent keys, and reads that fail.
#include "support/gtest.h"

#include <algorithm>
#include <set>
#include "platform/system/RegistryReader.h"
#include "support/OriginalCopy.h"

using wreg::W;
using Fn = RegistrySeam::Fn;

namespace {

std::string Hex(const BYTE* data, std::size_t size)
{
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", data[i]);
        s += b;
    }
    return s;
}

const std::string kTop = "SOFTWARE\\QzReader";
const std::string kTarget = "SOFTWARE\\QzReaderTarget";

// The keys and values a walk hands over, as lines.
class Recorder : public TRegWalkVisitor {
public:
    std::vector<std::string> lines;
    int keys = 0;
    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        ++keys;
        if (keepLines) lines.push_back("[" + Narrow(reinterpret_cast<const wchar_t*>(path.c_str())) + "]");
        return ReadValues(key, [this](const TRegValue& v) {
            if (keepLines)
                lines.push_back(Narrow(reinterpret_cast<const wchar_t*>(v.name.c_str())) + " " +
                                std::to_string(v.type) + " " + Hex(v.data.data(), v.data.size()));
            return true;
        });
    }
    bool keepLines = true;
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not advapi32's recursive deletion: it cannot take the deep chain.
        wreg::Remove(HKEY_LOCAL_MACHINE, kTop);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kTarget);
        regtest::WriteValue(HKEY_LOCAL_MACHINE, kTarget, "precious", {REG_SZ, regtest::Sz("target's own")});
        regtest::CreateKey(HKEY_LOCAL_MACHINE, kTarget + "\\TargetChild");
        topKey = wreg::Create(HKEY_LOCAL_MACHINE, kTop);
        top = topKey.get();
    }
    wreg::Key topKey;
    HKEY top = nullptr;
};

// A link is read as the key it is (its SymbolicLinkValue), never as what it points to; every key
// is opened as itself, from its parent's handle, for reading only.
TEST_F(ReaderTest, AWalkReadsLinksAsThemselvesAndOpensOnlyInsideTheSubtree)
{
    {
        wreg::Key tree = wreg::Create(top, u"Tree");
        regtest::WriteValue(HKEY_LOCAL_MACHINE, kTop + "\\Tree\\Plain", "v", {REG_DWORD, regtest::Dword(5)});
        wreg::MakeLink(tree.get(), u"Link", u"\\Registry\\Machine\\" + W(kTarget));
        wreg::MakeLink(tree.get(), u"Dangling", u"\\Registry\\Machine\\SOFTWARE\\QzNowhere");
    }

    RegistrySeam seam;
    // The walk's parent opened through the seam, so that every key's path is known to it.
    ApiRegKey parent;
    ASSERT_EQ(ERROR_SUCCESS, OpenPathForReading(HKEY_LOCAL_MACHINE, W(kTop), parent));
    seam.ClearLog();
    Recorder r;
    ASSERT_EQ(ERROR_SUCCESS, WalkRegistryTree(parent.get(), u"Tree", r));
    auto linkValue = [](const std::string& to) {
        const std::u16string t = W(to);
        return "SymbolicLinkValue 6 " + Hex(reinterpret_cast<const BYTE*>(t.data()), 2 * t.size());
    };
    std::vector<std::string> expected = {"[Tree]", "[Tree\\Plain]", "v 4 05000000", "[Tree\\Link]",
                                         linkValue("\\Registry\\Machine\\" + kTarget), "[Tree\\Dangling]",
                                         linkValue("\\Registry\\Machine\\SOFTWARE\\QzNowhere")};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> seen = r.lines;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(expected, seen) << "links read as themselves, never as their targets";

    const auto opens = seam.CallsOf(Fn::OpenKeyEx);
    ASSERT_EQ(4u, opens.size());
    for (const auto& c : opens) {
        SCOPED_TRACE(c.target);
        EXPECT_TRUE(c.wide);
        EXPECT_EQ(DWORD(REG_OPTION_OPEN_LINK), c.options);
        EXPECT_EQ(REGSAM(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS) | regtest::NativeView(), c.access);
        EXPECT_EQ(std::string::npos, c.name.find('\\')) << "one level at a time";
        EXPECT_EQ(0u, c.key.find("HKLM\\" + kTop)) << "opened from a handle of the walk: " << c.key;
    }
    for (Fn writer : {Fn::CreateKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey})
        EXPECT_TRUE(seam.CallsOf(writer).empty()) << RegistrySeam::Name(writer);
    parent.reset();
    EXPECT_EQ(0, seam.OpenHandles());
    EXPECT_EQ(0, seam.StrayCloses());
}

// Ten thousand levels, as Wine allows: walked on the walk's own stack, every handle closed.
TEST_F(ReaderTest, AWalkGoesAnyDepth)
{
    constexpr int kDepth = 10000;
    {
        wreg::Key level = wreg::Create(top, u"Deep");
        for (int d = 0; d < kDepth; ++d) level = wreg::Create(level.get(), u"d");
        wreg::SetDword(level.get(), u"bottom", 42);
    }

    RegistrySeam seam;
    Recorder r;
    r.keepLines = false;
    ASSERT_EQ(ERROR_SUCCESS, WalkRegistryTree(top, u"Deep", r));
    EXPECT_EQ(kDepth + 1, r.keys);
    EXPECT_EQ(0, seam.OpenHandles());
    EXPECT_EQ(size_t(kDepth + 1), seam.CallsOf(Fn::CloseKey).size());
}

// A read that fails anywhere fails the walk with that error, and nothing stays open. A missing
// item (a key changing under the walk) counts as a failure too, not as the end.
TEST_F(ReaderTest, AFailedReadAnywhereFailsTheWalk)
{
    {
        wreg::Key tree = wreg::Create(top, u"Tree");
        copytest::PlantEveryType(tree.get());
        copytest::PlantOddSubkeys(tree.get());
    }
    std::vector<RegistrySeam::Call> calls;
    {
        RegistrySeam seam;
        Recorder r;
        ASSERT_EQ(ERROR_SUCCESS, WalkRegistryTree(top, u"Tree", r));
        calls = seam.Calls();
    }
    std::set<Fn> kinds;
    for (size_t at = 0; at < calls.size(); ++at) {
        if (calls[at].fn == Fn::CloseKey) continue;
        for (LONG code : {LONG(ERROR_ACCESS_DENIED), LONG(ERROR_NO_MORE_ITEMS)}) {
            SCOPED_TRACE("call " + std::to_string(at) + " " + RegistrySeam::Name(calls[at].fn) + " refused with " +
                         std::to_string(code));
            RegistrySeam seam;
            seam.RefuseCallAt(at, code);
            Recorder r;
            r.keepLines = false;
            EXPECT_EQ(code, WalkRegistryTree(top, u"Tree", r));
            ASSERT_GT(seam.Calls().size(), at);
            EXPECT_TRUE(seam.Calls()[at].refused) << "a different call sequence";
            EXPECT_EQ(0, seam.OpenHandles());
            kinds.insert(calls[at].fn);
        }
    }
    EXPECT_EQ((std::set<Fn>{Fn::OpenKeyEx, Fn::QueryInfoKey, Fn::EnumValue, Fn::EnumKeyEx}), kinds);
}

TEST_F(ReaderTest, ValuesAreReadWholeOrReportedAbsent)
{
    std::vector<BYTE> big(3 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = BYTE(i * 7 + i / 251);
    copytest::Write(top, u"big", REG_BINARY, big.data(), DWORD(big.size()));
    copytest::Write(top, u"", REG_SZ, u"default", sizeof(u"default"));
    RegistrySeam seam;
    TRegValue v;
    ASSERT_EQ(ERROR_SUCCESS, ReadValue(top, u"big", v));
    EXPECT_EQ(DWORD(REG_BINARY), v.type);
    EXPECT_TRUE(v.data == big);
    ASSERT_EQ(ERROR_SUCCESS, ReadValue(top, u"", v));
    EXPECT_EQ(u"", v.name);
    EXPECT_EQ(std::vector<BYTE>({'d', 0, 'e', 0, 'f', 0, 'a', 0, 'u', 0, 'l', 0, 't', 0, 0, 0}), v.data);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadValue(top, u"not there", v));
    seam.RefuseCallAt(seam.Calls().size(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ERROR_ACCESS_DENIED, ReadValue(top, u"big", v));
}

// How much of a key path is there: the topmost absent key, from the root down.
TEST_F(ReaderTest, TheTopmostAbsentKeyOfAPath)
{
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kTop + "\\A\\B");
    struct Case {
        std::string path, absent;
    };
    for (const Case& c : std::vector<Case>{{kTop + "\\A\\B", ""},
                                           {kTop + "\\A\\B\\C", kTop + "\\A\\B\\C"},
                                           {kTop + "\\A\\X\\Y\\Z", kTop + "\\A\\X"},
                                           {kTop + "\\Q", kTop + "\\Q"},
                                           {"QzNoSuchTop\\A", "QzNoSuchTop"}}) {
        SCOPED_TRACE(c.path);
        std::u16string absent = u"not set";
        EXPECT_EQ(ERROR_SUCCESS, FindAbsentPart(HKEY_LOCAL_MACHINE, W(c.path), absent));
        EXPECT_EQ(W(c.absent), absent);
    }
    // A level this user may not open is there all the same; any other failure is the answer.
    RegistrySeam seam;
    seam.Refuse([](const RegistrySeam::Call& c) {
        return c.fn == Fn::OpenKeyEx && c.target == "HKLM\\" + kTop + "\\A" ? LONG(ERROR_ACCESS_DENIED) : LONG(ERROR_SUCCESS);
    });
    std::u16string absent;
    EXPECT_EQ(ERROR_SUCCESS, FindAbsentPart(HKEY_LOCAL_MACHINE, W(kTop + "\\A\\X\\Y"), absent));
    EXPECT_EQ(W(kTop + "\\A\\X"), absent);
    seam.ClearRules();
    seam.Refuse([](const RegistrySeam::Call& c) {
        return c.fn == Fn::OpenKeyEx && c.target == "HKLM\\" + kTop + "\\A" ? LONG(ERROR_INVALID_HANDLE) : LONG(ERROR_SUCCESS);
    });
    EXPECT_EQ(ERROR_INVALID_HANDLE, FindAbsentPart(HKEY_LOCAL_MACHINE, W(kTop + "\\A\\X\\Y"), absent));
    EXPECT_EQ(0, seam.OpenHandles());
}

// One comparison of names, the registry's own: case is folded beyond ASCII as the registry folds
// it, and nothing else is taken for the same name.
TEST(RegistryNames, AreComparedAsTheRegistryComparesThem)
{
    const struct {
        std::u16string a, b;
        bool same;
    } cases[] = {
        {u"NameSpace", u"namespace", true},
        {u"Ωmega", u"ωMEGA", true},
        {u"Ärger", u"ärger", true},
        {u"Ā", u"ā", true},
        {u"Omega", u"Ｏmega", false},   // a fullwidth letter is another letter
        {u"a\\b", u"a＼b", false},     // and a fullwidth backslash another character
        {u"ab", u"abc", false},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0B", 3), true},
        {std::u16string(u"a\0b", 3), u"a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(reinterpret_cast<const wchar_t*>(c.a.c_str())) + " / " +
                     Narrow(reinterpret_cast<const wchar_t*>(c.b.c_str())));
        EXPECT_EQ(c.same, SameRegistryName(c.a, c.b));
        EXPECT_EQ(c.same, SameRegistryName(c.b, c.a));
    }
    // The registry agrees: a key made under one spelling opens under the other exactly when they
    // are the same name to this comparison.
    wreg::Key top = wreg::Create(HKEY_LOCAL_MACHINE, kTop);
    for (const auto& c : cases) {
        if (c.a.find(u'\0') != std::u16string::npos || c.a.find(u'\\') != std::u16string::npos) continue;
        wreg::Create(top.get(), c.a);
        EXPECT_EQ(c.same, wreg::Exists(top.get(), c.b));
        wreg::Remove(top.get(), c.a);
    }
}

// A path opened one key at a time as itself: a link on the way is opened as the link.
TEST_F(ReaderTest, APathOpenedKeyByKeyOpensALinkAsItself)
{
    wreg::MakeLink(top, u"Link", u"\\Registry\\Machine\\" + W(kTarget));
    ApiRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, OpenPathNoFollow(HKEY_LOCAL_MACHINE, W(kTop + "\\Link"), key));
    TRegValue value;
    EXPECT_EQ(ERROR_SUCCESS, ReadValue(key.get(), u"SymbolicLinkValue", value));
    EXPECT_EQ(DWORD(REG_LINK), value.type);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadValue(key.get(), u"precious", value));
    ApiRegKey followed;
    ASSERT_EQ(ERROR_SUCCESS, OpenPathForReading(HKEY_LOCAL_MACHINE, W(kTop + "\\Link"), followed));
    EXPECT_EQ(ERROR_SUCCESS, ReadValue(followed.get(), u"precious", value));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenPathNoFollow(HKEY_LOCAL_MACHINE, W(kTop + "\\Absent\\Below"), key));
    EXPECT_FALSE(key);
}

}  // namespace
