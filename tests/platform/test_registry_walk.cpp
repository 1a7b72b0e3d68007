// The registry walk under the subtree deletion and the copy of the originals: the order it visits
// keys in, any depth, and keys that change under it (a name that grew, a key that went).
#include "support/gtest.h"

#include <functional>
#include "platform/system/RegistryReader.h"
#include "platform/system/RegistryWalk.h"
#include "support/RegistrySeam.h"
#include "support/WideRegistry.h"

using wreg::W;
using Fn = RegistrySeam::Fn;

namespace {

const std::string kBase = "Software\\QzWalk";
const std::string kTopPath = "HKCU\\" + kBase + "\\Top";
constexpr REGSAM kRead = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

// What a walk hands its visitor, as lines: "Top\\a 1" for a visit at depth 1, "fail Top 234" for
// a failure told to key Top.
class Log : public TRegWalkVisitor {
public:
    std::vector<std::string> lines;
    bool goOn = true;
    std::function<void(const std::string& path)> onVisit;
    int visits = 0;
    bool keepLines = true;
    std::size_t deepest = 0;
    std::size_t firstDepth = 0;

    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        if (visits++ == 0) firstDepth = key.depth;
        if (key.depth > deepest) deepest = key.depth;
        if (!keepLines) return ERROR_SUCCESS;  // paths thousands of levels long: not converted
        const std::string p = wreg::Utf8(path);
        lines.push_back(p + " " + std::to_string(key.depth) + (key.key ? "" : " unopened"));
        if (onVisit) onVisit(p);
        return ERROR_SUCCESS;
    }
    bool Failed(TRegWalkKey& key, LSTATUS rc) override
    {
        lines.push_back("fail " + wreg::Utf8(key.name) + " " + std::to_string(rc));
        return goOn;
    }
};

class RegistryWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wreg::Remove(HKEY_CURRENT_USER, kBase);
        base = wreg::Create(HKEY_CURRENT_USER, kBase);
    }
    void TearDown() override
    {
        base = wreg::Key();
        wreg::Remove(HKEY_CURRENT_USER, kBase);
    }
    // Top with subkeys a (holding x), b and c.
    void PlantSmallTree()
    {
        wreg::Key top = wreg::Create(base.get(), u"Top");
        wreg::Key a = wreg::Create(top.get(), u"a");
        wreg::Create(a.get(), u"x");
        wreg::Create(top.get(), u"b");
        wreg::Create(top.get(), u"c");
    }
    // Walks Top below the base key, the base opened through the seam so that it knows the
    // paths of every key the walk opens.
    LSTATUS WalkTop(RegistrySeam& seam, TRegWalkOrder order, TRegWalkVisitor& visitor)
    {
        ApiRegKey parent;
        if (const LSTATUS rc = OpenPathForReading(HKEY_CURRENT_USER, W(kBase), parent); rc != ERROR_SUCCESS)
            return rc;
        seam.ClearLog();
        return WalkRegistry(parent.get(), u"Top", kRead, order, visitor);
    }
    wreg::Key base;
};

// Keys first in enumeration order, or each after its subkeys from the highest index down.
TEST_F(RegistryWalkTest, VisitsInTheOrderAsked)
{
    PlantSmallTree();
    struct Case {
        TRegWalkOrder order;
        std::vector<std::string> visits;
    };
    const Case cases[] = {
        {TRegWalkOrder::KeysFirst, {"Top 0", "Top\\a 1", "Top\\a\\x 2", "Top\\b 1", "Top\\c 1"}},
        {TRegWalkOrder::SubkeysFirst, {"Top\\c 1", "Top\\b 1", "Top\\a\\x 2", "Top\\a 1", "Top 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visits.front());
        RegistrySeam seam;
        Log log;
        EXPECT_EQ(ERROR_SUCCESS, WalkTop(seam, c.order, log));
        EXPECT_EQ(c.visits, log.lines);
        for (const auto& open : seam.CallsOf(Fn::OpenKeyEx)) {
            EXPECT_EQ(DWORD(REG_OPTION_OPEN_LINK), open.options) << "opened as itself: " << open.target;
            EXPECT_EQ(kRead, open.access);
        }
        EXPECT_EQ(0, seam.OpenHandles());
        EXPECT_EQ(0, seam.StrayCloses());
    }
}

// Deeper than a walk that recursed could go, in either order, every handle closed.
TEST_F(RegistryWalkTest, GoesAnyDepthEitherWay)
{
    constexpr int kDepth = 10000;
    {
        wreg::Key level = wreg::Create(base.get(), u"Top");
        for (int d = 0; d < kDepth; ++d) level = wreg::Create(level.get(), u"d");
    }
    for (TRegWalkOrder order : {TRegWalkOrder::KeysFirst, TRegWalkOrder::SubkeysFirst}) {
        SCOPED_TRACE(order == TRegWalkOrder::KeysFirst ? "keys first" : "subkeys first");
        RegistrySeam seam;
        Log log;
        log.keepLines = false;
        EXPECT_EQ(ERROR_SUCCESS, WalkTop(seam, order, log));
        EXPECT_EQ(kDepth + 1, log.visits);
        EXPECT_EQ(std::size_t(kDepth), log.deepest);
        // The first key visited: the top, or the bottom of the chain.
        EXPECT_EQ(order == TRegWalkOrder::KeysFirst ? 0u : std::size_t(kDepth), log.firstDepth);
        EXPECT_EQ(0, seam.OpenHandles());
        EXPECT_EQ(std::size_t(kDepth + 2), seam.CallsOf(Fn::CloseKey).size()) << "every key's, and the parent's";
    }
}

// A subkey whose name grew between the measure and the read is read at its new length. One that
// keeps growing is given up after a bounded number of tries and told to the caller as the key's
// failure, never passed over in silence: the caller goes on without it or ends the walk.
TEST_F(RegistryWalkTest, ANameThatGrewIsReadOrReported)
{
    const std::u16string longName = u"a" + std::u16string(200, u'n');
    struct Case {
        const char* what;
        bool keepsGrowing;
        bool goOn;
        LSTATUS result;
        std::vector<std::string> lines;
    };
    const std::string grown = "Top\\" + wreg::Utf8(longName) + " 1";
    const std::string moreData = "fail Top " + std::to_string(ERROR_MORE_DATA);
    const Case cases[] = {
        {"grew once", false, true, ERROR_SUCCESS, {"Top 0", grown, "Top\\c 1"}},
        {"keeps growing, the walk goes on", true, true, ERROR_SUCCESS, {"Top 0", moreData, "Top\\c 1"}},
        {"keeps growing, the walk ends", true, false, ERROR_MORE_DATA, {"Top 0", moreData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wreg::Remove(base.get(), u"Top");
        {
            wreg::Key top = wreg::Create(base.get(), u"Top");
            wreg::Create(top.get(), u"b");
            wreg::Create(top.get(), u"c");
        }
        RegistrySeam seam;
        bool replaced = false;
        seam.Refuse([&](const RegistrySeam::Call& call) {
            if (call.fn != Fn::EnumKeyEx || call.key != kTopPath || call.index != 0) return LONG(ERROR_SUCCESS);
            if (c.keepsGrowing) return LONG(ERROR_MORE_DATA);
            if (!replaced) {
                // b goes and a longer name takes its place at index 0, under the walk's feet.
                replaced = true;
                wreg::Remove(HKEY_CURRENT_USER, kBase + "\\Top\\b");
                wreg::Create(HKEY_CURRENT_USER, W(kBase + "\\Top\\") + longName);
            }
            return LONG(ERROR_SUCCESS);
        });
        Log log;
        log.goOn = c.goOn;
        EXPECT_EQ(c.result, WalkTop(seam, TRegWalkOrder::KeysFirst, log));
        EXPECT_EQ(c.lines, log.lines);
        int tries = 0;
        for (const auto& e : seam.CallsOf(Fn::EnumKeyEx)) tries += e.key == kTopPath && e.index == 0;
        if (c.keepsGrowing) EXPECT_EQ(16, tries) << "a bounded number of tries";
        else EXPECT_EQ(2, tries) << "read again once, with room for the new name";
        EXPECT_EQ(0, seam.OpenHandles());
    }
}

// A key that went while the walk was under way is told to the caller: the one that could not be
// opened (still visited, as a deletion would try it), and the key whose subkeys came up short
// (keys first, the one after it moved up to the index already read).
TEST_F(RegistryWalkTest, AKeyThatVanishedIsReported)
{
    const std::string notFound = std::to_string(ERROR_FILE_NOT_FOUND);
    const std::string noMore = std::to_string(ERROR_NO_MORE_ITEMS);
    struct Case {
        const char* what;
        TRegWalkOrder order;
        bool beforeItsOpen;  // else once a has been visited
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"before its open, keys first", TRegWalkOrder::KeysFirst, true,
         {"Top 0", "Top\\a 1", "Top\\a\\x 2", "fail b " + notFound, "Top\\b 1 unopened", "fail Top " + noMore}},
        {"before its open, subkeys first", TRegWalkOrder::SubkeysFirst, true,
         {"Top\\c 1", "fail b " + notFound, "Top\\b 1 unopened", "Top\\a\\x 2", "Top\\a 1", "Top 0"}},
        {"between two names", TRegWalkOrder::KeysFirst, false,
         {"Top 0", "Top\\a 1", "Top\\a\\x 2", "Top\\c 1", "fail Top " + noMore}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wreg::Remove(base.get(), u"Top");
        PlantSmallTree();
        RegistrySeam seam;
        Log log;
        if (c.beforeItsOpen) {
            seam.Refuse([](const RegistrySeam::Call& call) {
                if (call.fn == Fn::OpenKeyEx && call.target == kTopPath + "\\b")
                    wreg::Remove(HKEY_CURRENT_USER, kBase + "\\Top\\b");
                return LONG(ERROR_SUCCESS);
            });
        } else {
            log.onVisit = [](const std::string& path) {
                if (path == "Top\\a") wreg::Remove(HKEY_CURRENT_USER, kBase + "\\Top\\b");
            };
        }
        EXPECT_EQ(ERROR_SUCCESS, WalkTop(seam, c.order, log));
        EXPECT_EQ(c.lines, log.lines);
        EXPECT_EQ(0, seam.OpenHandles());
    }
}

}  // namespace
