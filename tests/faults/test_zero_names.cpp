// Names that hold a zero character, made as only the native API can make them (NtCreateKey with a
// counted name): through the Win32 functions such a name reads as its part before the zero, a
// leading zero as "", which opens the parent itself. Below either NameSpace subkey, the deletion
// still ends, deletes the whole subtree and nothing else, and a run says what it did; a subtree
// left in part for a reason other than a refusal is said to be so.
#include "support/gtest.h"

#include <functional>
#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
#include "support/ExpectedSettings.h"
#include "support/NameSpaceTest.h"
#include "support/OriginalCopy.h"
#include "support/RegistrySeam.h"
#include "support/RunProbe.h"
#include "support/WideRegistry.h"

using expectedsettings::kGuid1;
using expectedsettings::kGuid2;
using expectedsettings::kNameSpace;
using nstest::G1;
using nstest::G2;
using Fn = RegistrySeam::Fn;

namespace {

const char kOptimized[] = "Status: Optimized!";
const char kRefused[] = "Status: Partly optimized: access to some settings was refused.";
const char kNotAllChanged[] = "Status: Partly optimized: some settings could not be changed.";

// A walk of these few keys makes far fewer calls; one that goes round in circles, far more.
constexpr size_t kRunaway = 20000;

std::u16string Z(const char16_t* text, std::size_t length) { return std::u16string(text, length); }

struct Shape {
    const char* label;
    std::function<void(HKEY g1, HKEY g2)> plant;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.label; }

const Shape kShapes[] = {
    {"a leading zero", [](HKEY g1, HKEY) {
         wreg::Key k = wreg::CreateNative(g1, Z(u"\0x", 2));
         wreg::SetDword(k.get(), u"v", 1);
         wreg::CreateNative(k.get(), u"inner");
     }},
    {"a zero inside, beside the name cut at it", [](HKEY g1, HKEY g2) {
         wreg::Key sib = wreg::Create(g1, u"sib");
         wreg::Create(sib.get(), u"child");
         wreg::Key zero = wreg::CreateNative(g1, Z(u"sib\0x", 5));
         wreg::CreateNative(zero.get(), Z(u"\0", 1));
         wreg::CreateNative(g2, Z(u"sib\0", 4));
     }},
    {"a lone zero, and zeros all the way down", [](HKEY g1, HKEY g2) {
         wreg::Key level = wreg::CreateNative(g1, Z(u"\0", 1));
         for (int d = 0; d < 20; ++d) level = wreg::CreateNative(level.get(), Z(u"\0\0", 1 + d % 2));
         wreg::CreateNative(g2, Z(u"\0\0\0", 3));
     }},
    {"a zero at the end beside the name without it", [](HKEY g1, HKEY) {
         wreg::Create(g1, u"x");
         wreg::Key zero = wreg::CreateNative(g1, Z(u"x\0", 2));
         wreg::SetString(zero.get(), u"", u"kept?");
     }},
};

// A seam that records the walk and, should it go round in circles, ends it: past kRunaway calls
// every open is refused, so even an endless walk comes back and the test can tell.
class CappedSeam : public RegistrySeam {
public:
    CappedSeam()
    {
        Refuse([this](const Call& c) {
            return c.fn == Fn::OpenKeyEx && Calls().size() > kRunaway ? LONG(ERROR_ACCESS_DENIED)
                                                                      : LONG(ERROR_SUCCESS);
        });
    }
    bool RanAway() const { return Calls().size() > kRunaway; }
};

class ZeroNames : public NameSpaceTest, public ::testing::WithParamInterface<Shape> {
protected:
    // The copy of the originals saved before any odd name is planted, so that it holds the
    // subtrees as they were and the deletion goes ahead (a name with a zero cannot be written into
    // a registry script: where one is there when the copy is made, its subtree is left in place).
    static void SetUpTestSuite()
    {
        NameSpaceTest::SetUpTestSuite();
        copytest::Remove();
        ClearSubtrees();
        wreg::Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QzBeside\\Inner");
        if (SaveOriginalSettings() != OriginalsCopy::Saved) throw std::runtime_error("no copy of the originals");
    }
    static void TearDownTestSuite()
    {
        ClearSubtrees();
        wreg::Remove(HKEY_LOCAL_MACHINE, "SOFTWARE\\QzBeside");
        copytest::Remove();
    }
    static void Plant(const Shape& shape)
    {
        wreg::Key ns = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace);
        wreg::Key g1 = wreg::Create(ns.get(), G1());
        wreg::Key g2 = wreg::Create(ns.get(), G2());
        shape.plant(g1.get(), g2.get());
    }
    // Everything around the two subtrees that a walk going astray would reach (the keys above
    // them, a key beside them), less the subtrees themselves, and the copy's bytes.
    static std::string Around()
    {
        std::string all;
        for (const char* top : {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", "SOFTWARE\\QzBeside"})
            for (const auto& [path, values] : wreg::Snapshot(HKEY_LOCAL_MACHINE, top))
                if (path.find(kGuid1) == std::string::npos && path.find(kGuid2) == std::string::npos)
                    all += path + "\n" + values;
        return all + copytest::Bytes(copytest::Path());
    }
};

// Every key is opened by its whole name: the walk ends, with both subtrees gone and nothing
// else touched.
TEST_P(ZeroNames, TheDeletionEndsAndTakesTheWholeSubtree)
{
    Plant(GetParam());
    const std::string around = Around();
    CappedSeam seam;
    EXPECT_TRUE(expectedsettings::Program("RemoveRemoteNamespaces").run());
    EXPECT_FALSE(seam.RanAway()) << seam.Calls().size() << " calls";
    EXPECT_TRUE(SubtreesGone());
    EXPECT_EQ(around, Around());
    EXPECT_EQ(0, seam.OpenHandles());
    int byNoName = 0;
    for (const RegistrySeam::Call& c : seam.CallsOf(Fn::OpenKeyEx)) byNoName += c.name.empty();
    EXPECT_EQ(0, byNoName) << "opens by no name (the parent itself)";
}

TEST_P(ZeroNames, ARunEndsOptimized)
{
    Plant(GetParam());
    CappedSeam seam;
    RunBootGroupOnly();
    EXPECT_FALSE(seam.RanAway()) << seam.Calls().size() << " calls";
    EXPECT_EQ(kOptimized, wndQuarvine->txtStatus->Caption());
    EXPECT_TRUE(SubtreesGone());
    EXPECT_TRUE(wndQuarvine->btnOtimizar->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZeroNames, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// How a run that leaves part of a subtree ends depends on why: a refusal keeps its own words; a
// key that could not be named (its name kept growing between the calls) is a setting not
// changed, with nothing refused.
TEST_F(ZeroNames, APartlyDeletedSubtreeSaysWhy)
{
    struct Case {
        const char* what;
        LONG code;  // for every enumeration below the first subtree
        const char* status;
    };
    const Case cases[] = {
        {"a name that keeps growing", LONG(ERROR_MORE_DATA), kNotAllChanged},
        {"a refused enumeration", LONG(ERROR_ACCESS_DENIED), kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant(kShapes[1]);
        {
            RegistrySeam seam;
            const std::string sib = kGuid1 + "\\sib";  // that key only, not "sib<zero>x"
            seam.Refuse([&c, &sib](const RegistrySeam::Call& call) {
                const bool below = call.key.size() > sib.size() &&
                                   call.key.compare(call.key.size() - sib.size(), sib.size(), sib) == 0;
                return call.fn == Fn::EnumKeyEx && below ? c.code : LONG(ERROR_SUCCESS);
            });
            RunBootGroupOnly();
            EXPECT_EQ(c.status, wndQuarvine->txtStatus->Caption());
            EXPECT_EQ(0, seam.OpenHandles());
        }
        // What could not be walked is still there, with the keys above it; the rest is gone.
        wreg::Key g1 = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1);
        EXPECT_TRUE(wreg::Exists(g1.get(), u"sib\\child"));
        EXPECT_FALSE(wreg::Exists(g1.get(), Z(u"sib\0x", 5)));
        ClearSubtrees();
    }
}

}  // namespace
