// Remote-computer namespaces planted as a hostile or unlucky user could: names that the ANSI code
// page turns into backslashes or into a sibling's name, names with no ANSI form at all, symbolic
// links out of the subtree, and trees deeper and wider than any stack. Whatever the shape, the
// deletion removes both subtrees and touches nothing else in either hive, the process lives on,
// and the run's status tells the truth.
#include "support/gtest.h"

#include <functional>
#include "engine/Catalogue.h"
#include "support/ExpectedSettings.h"
#include "support/NameSpaceTest.h"
#include "support/RegistrySeam.h"
#include "support/RunProbe.h"
#include "support/WideRegistry.h"

using expectedsettings::kGuid1;
using expectedsettings::kGuid2;
using expectedsettings::kNameSpace;
using nstest::G1;
using nstest::G2;

namespace {

using Hive = std::map<std::string, std::string>;

const char kOptimized[] = "Status: Optimized!";
const char kPartly[] = "Status: Partly optimized: access to some settings was refused.";

// Keys outside the subtrees that a mistaken walk would reach first: where a best-fitted
// "\SOFTWARE\Victim" resolves from the root, the target of the planted links, and a key beside
// the two namespaces. Each holds values and a subkey, so that a partial deletion shows too.
void PlantSentinels()
{
    for (const char* path : {"SOFTWARE\\Victim", "Software\\Precious", "Software\\A"}) {
        wreg::Key k = wreg::Create(HKEY_LOCAL_MACHINE, path);
        wreg::SetString(k.get(), u"kept", u"yes");
        wreg::SetDword(k.get(), u"", 7);
        wreg::Create(k.get(), u"Inner");
    }
    wreg::Key beside = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Beside}");
    wreg::SetString(beside.get(), u"kept", u"yes");
    wreg::Create(beside.get(), u"A");
}

// Both hives, less what Wine itself changes while a program runs: the hardware tree it rebuilds
// and the per-user keys its window and font code touch.
Hive Hives()
{
    Hive all;
    for (const auto& [path, values] : wreg::Snapshot(HKEY_LOCAL_MACHINE)) all["HKLM\\" + path] = values;
    for (const auto& [path, values] : wreg::Snapshot(HKEY_CURRENT_USER)) all["HKCU\\" + path] = values;
    for (auto it = all.begin(); it != all.end();) {
        const std::string& p = it->first;
        const bool volatileKey = p.rfind("HKLM\\HARDWARE", 0) == 0;
        it = volatileKey ? all.erase(it) : std::next(it);
    }
    return all;
}

// The keys whose presence or content differs, for a readable failure.
std::vector<std::string> Differences(const Hive& before, const Hive& after)
{
    std::vector<std::string> out;
    for (const auto& [path, values] : before) {
        auto it = after.find(path);
        if (it == after.end()) out.push_back("gone: " + path);
        else if (it->second != values) out.push_back("changed: " + path);
    }
    for (const auto& [path, values] : after)
        if (!before.count(path)) out.push_back("new: " + path);
    if (out.size() > 20) out.resize(20);
    return out;
}

struct Shape {
    const char* label;
    // Builds below the two namespace keys (created by the caller unless the shape makes them).
    std::function<void(HKEY nameSpace)> plant;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.label; }

void Chain(HKEY parent, const std::u16string& name, int depth)
{
    wreg::Key level = wreg::Create(parent, name);
    for (int d = 0; d < depth; ++d) level = wreg::Create(level.get(), u"c");
}

const Shape kShapes[] = {
    {"fullwidth backslashes", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::Key k = wreg::Create(g1.get(), u"＼SOFTWARE＼Victim");
         wreg::SetString(k.get(), u"v", u"x");
         wreg::Create(k.get(), u"inner");
         wreg::Key g2 = wreg::Create(ns, G2());
         wreg::Create(g2.get(), u"＼Software");
     }},
    {"set minus as a backslash", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::Create(g1.get(), u"∖SOFTWARE∖Victim");
         wreg::Key g2 = wreg::Create(ns, G2());
         wreg::Create(g2.get(), u"∖");
     }},
    {"a lone fullwidth backslash", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::Create(g1.get(), u"＼");
         wreg::Key g2 = wreg::Create(ns, G2());
         wreg::Key k = wreg::Create(g2.get(), u"＼");
         wreg::Create(k.get(), u"＼");
     }},
    {"names with no ANSI form", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::Key jp = wreg::Create(g1.get(), u"日本");
         wreg::Create(jp.get(), u"inner");
         wreg::Create(g1.get(), u"😀");
         wreg::Key g2 = wreg::Create(ns, G2());
         wreg::Key greek = wreg::Create(g2.get(), u"Ωμέγα");
         wreg::SetString(greek.get(), u"Я", u"значение");
     }},
    {"a name that best-fits onto a sibling's", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::Key macron = wreg::Create(g1.get(), u"Ā");
         wreg::Create(macron.get(), u"x");
         wreg::Create(g1.get(), u"A");
         wreg::Key g2 = wreg::Create(ns, G2());
         wreg::Create(g2.get(), u"Ā");
     }},
    {"links to sentinels, inside and as the namespace key", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::MakeLink(g1.get(), u"link", u"\\Registry\\Machine\\Software\\Precious");
         wreg::MakeLink(ns, G2(), u"\\Registry\\Machine\\SOFTWARE\\Victim");
     }},
    {"dangling links", [](HKEY ns) {
         wreg::Key g1 = wreg::Create(ns, G1());
         wreg::MakeLink(g1.get(), u"gone", u"\\Registry\\Machine\\Software\\QZNowhere");
         wreg::MakeLink(ns, G2(), u"\\Registry\\Machine\\Software\\QZNowhereEither");
     }},
    {"a chain 10,000 deep", [](HKEY ns) {
         Chain(ns, G1(), 10000);
         wreg::Create(ns, G2());
     }},
    {"10,000 siblings", [](HKEY ns) {
         wreg::Create(ns, G1());
         wreg::Key g2 = wreg::Create(ns, G2());
         for (int i = 0; i < 10000; ++i) wreg::Create(g2.get(), wreg::W("s" + std::to_string(i)));
     }},
};

class HostileSubtrees : public NameSpaceTest, public ::testing::WithParamInterface<Shape> {
protected:
    // Both hives as they stand before any shape is planted; every case must leave them so.
    static void SetUpTestSuite()
    {
        NameSpaceTest::SetUpTestSuite();
        PlantSentinels();
        ClearSubtrees();
        before_ = new Hive(Hives());
    }
    static void TearDownTestSuite()
    {
        delete before_;
        before_ = nullptr;
    }
    static void Plant(const Shape& shape)
    {
        wreg::Key ns = wreg::Create(HKEY_LOCAL_MACHINE, kNameSpace);
        shape.plant(ns.get());
        ASSERT_TRUE(wreg::Exists(ns.get(), G1()));
        ASSERT_TRUE(wreg::Exists(ns.get(), G2()));
    }

    static inline Hive* before_ = nullptr;
};

TEST_P(HostileSubtrees, DeletedWithoutTouchingAnythingElse)
{
    Plant(GetParam());
    EXPECT_TRUE(expectedsettings::Program("RemoveRemoteNamespaces").run()) << "both subtrees are gone";
    EXPECT_TRUE(SubtreesGone());
    EXPECT_EQ(std::vector<std::string>{}, Differences(*before_, Hives()));
}

TEST_P(HostileSubtrees, ARunEndsOptimizedAndTheProgramLivesOn)
{
    Plant(GetParam());
    RunBootGroupOnly();
    EXPECT_EQ(kOptimized, wndQuarvine->txtStatus->Caption());
    EXPECT_TRUE(SubtreesGone());
    EXPECT_EQ(std::vector<std::string>{}, Differences(*before_, Hives()));
}

// A key below a namespace that cannot be deleted keeps its ancestors standing, the rest goes,
// and the run says it did not get everything done.
TEST_F(HostileSubtrees, ARefusedDeletionInsideEndsPartly)
{
    Plant(kShapes[3]);  // names with no ANSI form
    RegistrySeam seam;
    seam.Refuse([](const RegistrySeam::Call& c) {
        return c.fn == RegistrySeam::Fn::DeleteKey && c.name == "inner" ? LONG(ERROR_ACCESS_DENIED)
                                                                         : LONG(ERROR_SUCCESS);
    });
    RunBootGroupOnly();
    EXPECT_EQ(kPartly, wndQuarvine->txtStatus->Caption());
    EXPECT_TRUE(wreg::Exists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\日本\\inner"));
    EXPECT_FALSE(wreg::Exists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\😀"));
    EXPECT_FALSE(wreg::Exists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
    EXPECT_EQ(0, seam.OpenHandles());
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileSubtrees, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

}  // namespace
