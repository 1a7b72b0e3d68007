// A remote-computer namespace holding a deep and wide subtree, names up to the registry's limit
// of 255 characters: RemoveRemoteNamespaces deletes all of it, quickly, leaving no handle open.
#include "support/gtest.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include "engine/Catalogue.h"
#include "support/ExpectedSettings.h"
#include "support/RegistrySeam.h"

using namespace expectedsettings;
using Fn = RegistrySeam::Fn;

namespace {

constexpr int kDepth = 120;           // levels below the first namespace key
constexpr int kLeavesPerLevel = 8;    // beside each level of the chain
constexpr int kWide = 400;            // direct subkeys of the second namespace key

struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h) RegCloseKey(h);
    }
};

HKEY Create(HKEY parent, const std::string& name)
{
    HKEY h = nullptr;
    if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | regtest::NativeView(), nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create a key of " + std::to_string(name.size()) +
                                 " characters");
    return h;
}

// A name of exactly `length` characters (1 to 255), distinct for each kind and tag as long as
// the tag fits (a one-character name is the kind alone).
std::string Name(char kind, int tag, int length)
{
    std::string s = kind + std::to_string(tag) + "-";
    while (int(s.size()) < length) s += char('a' + (s.size() * 7 + tag) % 26);
    s.resize(length);
    return s;
}

// Builds both subtrees (from parent handles, so no path grows long) and returns the key count.
int PlantDeepAndWideTree()
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Other}");
    int keys = 0;
    Key nameSpace{Create(HKEY_LOCAL_MACHINE, kNameSpace)};

    // First: a chain kDepth levels deep, names cycling through short, long and the longest;
    // beside each level a few leaves, one of them 255 characters long, one holding a value.
    Key level{Create(nameSpace.h, kGuid1)};
    ++keys;
    for (int d = 0; d < kDepth; ++d) {
        for (int k = 0; k < kLeavesPerLevel; ++k) {
            const int length = k == 0 ? 255 : 8 + (d * 37 + k * 53) % 248;
            Key leaf{Create(level.h, Name('l', d * 100 + k, length))};
            if (k == 1) RegSetValueExA(leaf.h, "v", 0, REG_SZ, (const BYTE*)"x", 2);
            ++keys;
        }
        static const int kChainLengths[] = {1, 40, 255, 128, 9};  // 1: fine, one per level
        Key next{Create(level.h, Name('c', d, kChainLengths[d % 5]))};
        std::swap(level.h, next.h);
        ++keys;
    }

    // Second: wide and shallow, every subkey with one subkey of its own.
    Key wide{Create(nameSpace.h, kGuid2)};
    ++keys;
    for (int i = 0; i < kWide; ++i) {
        Key child{Create(wide.h, Name('w', i, i % 3 == 0 ? 255 : 8 + i % 200))};
        Key grandchild{Create(child.h, Name('g', i, 255))};
        keys += 2;
    }
    return keys;
}

// Keys in the subtree at parent\\name, itself included, walked through handles: the registry
// refuses paths much longer than 255 characters, and this tree's are thousands long.
int CountKeys(HKEY parent, const std::string& name)
{
    Key k;
    if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | regtest::NativeView(), &k.h) != ERROR_SUCCESS) return 0;
    int n = 1;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof sub;
        if (RegEnumKeyExA(k.h, i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        n += CountKeys(k.h, std::string(sub, length));
    }
    return n;
}

int CountKeys(const std::string& below) { return CountKeys(HKEY_LOCAL_MACHINE, below); }

TEST(DeepNameSpace, DeletedCompletelyAndQuickly)
{
    const int keys = PlantDeepAndWideTree();
    ASSERT_GE(keys, 1000);
    ASSERT_EQ(keys, CountKeys(kNameSpace + "\\" + kGuid1) + CountKeys(kNameSpace + "\\" + kGuid2));

    // Through the seam: every key deleted once, deepest first, and every handle closed.
    {
        RegistrySeam seam;
        EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());
        const auto deletes = seam.CallsOf(Fn::DeleteKey);
        EXPECT_EQ(size_t(keys), deletes.size());
        int refused = 0;
        for (const auto& d : deletes) refused += d.result != ERROR_SUCCESS;
        EXPECT_EQ(0, refused);
        EXPECT_EQ(0, seam.OpenHandles());
        EXPECT_EQ(0, seam.StrayCloses());
        // The longest names came back whole from the enumeration.
        size_t longest = 0;
        for (const auto& e : seam.CallsOf(Fn::EnumKeyEx)) longest = (std::max)(longest, e.name.size());
        EXPECT_EQ(255u, longest);
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1));
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
    EXPECT_EQ(std::vector<std::string>{"{Other}"}, regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace));

    // As the program runs it, straight on the registry: within a second or two.
    PlantDeepAndWideTree();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_LT(elapsed.count(), 2000) << keys << " keys";
    EXPECT_EQ(std::vector<std::string>{"{Other}"}, regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace));
    std::printf("deleted %d keys, %d levels deep, in %lld ms\n", keys, kDepth + 1,
                static_cast<long long>(elapsed.count()));
}

}  // namespace
