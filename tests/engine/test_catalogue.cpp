// The ten procedures against the real registry of the test prefix, and through the seam.
#include "support/gtest.h"

#include <algorithm>
#include <map>
#include "engine/Catalogue.h"
#include "platform/classlib/Exception.h"
#include "support/ExpectedSettings.h"
#include "support/RegistrySeam.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Fn = RegistrySeam::Fn;
using regtest::Dword;
using regtest::Sz;
using regtest::Value;

namespace {

using namespace expectedsettings;

// Values and direct subkeys are added together, so comparing with the number of values written
// also catches a stray subkey. A key that cannot be opened gives ~0u, so an absent key is not
// taken for an empty one.
DWORD ValueCount(HKEY root, const std::string& path)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | regtest::NativeView(), &k) != ERROR_SUCCESS) return ~0u;
    DWORD values = 0, subkeys = 0;
    RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return values + subkeys;
}

// TearDown also runs after a test that stopped at a failed ASSERT, so the balance of opened and
// closed keys is checked on that path too; the trace is printed to show which open has no close.
class CatalogueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(0, seam.OpenHandles()) << ::testing::PrintToString(seam.Trace());
        EXPECT_EQ(0, seam.StrayCloses());
    }
    RegistrySeam seam;
};

// Each procedure on a machine without its key: the key is created holding just what the
// procedure writes, with the exact calls, types and byte counts; a second call changes nothing.
TEST_F(CatalogueTest, EachProcedureCreatesItsKeyAndWritesExactly)
{
    for (const Expected& p : Procedures()) {
        SCOPED_TRACE(p.name);
        regtest::DeleteTree(p.root, KeyPath(p));
        seam.ClearLog();
        EXPECT_TRUE(p.run());

        // One create of the key as stored, full access, then the steps, then the close.
        std::vector<std::string> expected = {std::string("CreateKeyEx ") + p.rootName + " " +
                                             p.path};
        const std::string key = std::string(p.rootName) + "\\" + KeyPath(p);
        for (const Effect& e : p.effects)
            expected.push_back((e.after.type == REG_NONE ? "DeleteValue " : "SetValueEx ") + key +
                               " " + e.value + (e.after.type == REG_NONE ? " -> failed" : ""));
        if (p.effects.empty()) {  // the two subkey deletions on an empty NameSpace
            for (const std::string& g : {kGuid1, kGuid2}) {
                // First the path down, key by key as itself, for a link on the way: the subkey is
                // looked up there and, being absent, by the registry's own resolution too.
                std::string at = p.rootName;
                const std::string path = KeyPath(p);
                // Each level is measured too: one reached through a key without subkeys of its
                // own was reached through a link.
                for (std::size_t begin = 0, end = 0; end != std::string::npos; begin = end + 1) {
                    end = path.find('\\', begin);
                    expected.push_back("OpenKeyEx " + at + " " + path.substr(begin, end - begin));
                    if (begin > 0) expected.push_back("CloseKey " + at);
                    at += "\\" + path.substr(begin, end - begin);
                    expected.push_back("QueryInfoKey " + at);
                }
                expected.push_back("OpenKeyEx " + key + " " + g + " -> failed");
                expected.push_back("OpenKeyEx " + std::string(p.rootName) + " " + path + "\\" + g + " -> failed");
                expected.push_back("CloseKey " + key);
                // The deletion's own open finds it absent, and NameSpace's list confirms it.
                expected.push_back("OpenKeyEx " + key + " " + g + " -> failed");
                expected.push_back("QueryInfoKey " + key);
            }
        }
        expected.push_back("CloseKey " + key);
        EXPECT_THAT(seam.Trace(), ElementsAreArray(expected));
        // The bytes handed to the registry: a string with its zero, a 32-bit value as four.
        const auto writes = seam.CallsOf(Fn::SetValueEx);
        for (const auto& w : writes) {
            const auto e = std::find_if(p.effects.begin(), p.effects.end(),
                                        [&](const Effect& e) { return e.value == w.name; });
            ASSERT_NE(p.effects.end(), e) << w.name;
            EXPECT_EQ(e->after.type, w.type) << w.name;
            EXPECT_EQ(e->after.data, w.data) << w.name;
            EXPECT_EQ(e->bytes, w.data.size()) << w.name;
        }
        const auto creates = seam.CallsOf(Fn::CreateKeyEx);
        ASSERT_EQ(1u, creates.size());
        EXPECT_EQ(REGSAM(0xF003F) | regtest::NativeView(), creates[0].access);
        EXPECT_EQ(DWORD(REG_OPTION_NON_VOLATILE), creates[0].options);

        ASSERT_TRUE(regtest::KeyExists(p.root, KeyPath(p)));
        DWORD written = 0;
        for (const Effect& e : p.effects) {
            const Value v = regtest::ReadValue(p.root, KeyPath(p), e.value);
            EXPECT_EQ(e.after, v) << e.value;
            EXPECT_EQ(e.bytes, v.data.size()) << e.value;
            written += e.after.type != REG_NONE;
        }
        EXPECT_EQ(written, ValueCount(p.root, KeyPath(p))) << "nothing else in the new key";

        const std::string once = regtest::Snapshot(p.root, KeyPath(p));
        EXPECT_TRUE(p.run());
        EXPECT_EQ(once, regtest::Snapshot(p.root, KeyPath(p))) << "twice is once";
    }
}

// A key that already holds other values keeps them; the procedure's values are overwritten.
TEST_F(CatalogueTest, ExistingValuesAreOverwrittenOthersKept)
{
    for (const Expected& p : Procedures()) {
        // Without effects there is no value to overwrite; the subkey deletions have their own
        // tests further down.
        if (p.effects.empty()) continue;
        SCOPED_TRACE(p.name);
        PlantSentinels(p);
        regtest::WriteValue(p.root, KeyPath(p), "Unrelated", {REG_SZ, Sz("keep")});
        EXPECT_TRUE(p.run());
        for (const Effect& e : p.effects)
            EXPECT_EQ(e.after, regtest::ReadValue(p.root, KeyPath(p), e.value)) << e.value;
        EXPECT_EQ((Value{REG_SZ, Sz("keep")}), regtest::ReadValue(p.root, KeyPath(p), "Unrelated"));
    }
}

// Every write step of every procedure refused in turn: the message names the value, the steps
// before it are done, it and the steps after it are not, and the key is closed.
TEST_F(CatalogueTest, RefusedWriteStopsTheProcedureAtThatStep)
{
    int refusals = 0;
    for (const Expected& p : Procedures()) {
        for (size_t step = 0; step < p.effects.size(); ++step) {
            const Effect& refused = p.effects[step];
            if (refused.after.type == REG_NONE) continue;  // a deletion, not a write
            SCOPED_TRACE(std::string(p.name) + " refusing " + refused.value);
            ++refusals;
            // Planted again for each step, because the round before has already replaced the
            // values ahead of its own refused step.
            PlantSentinels(p);
            seam.ClearRules();
            seam.ClearLog();
            seam.RefuseWrite(refused.value);
            try {
                p.run();
                // Reached only when run() returns without throwing. ADD_FAILURE records that and
                // goes on, so the values and the closing of the key are still checked for this
                // step.
                ADD_FAILURE() << "no exception";
            } catch (const ERegistryException& e) {
                EXPECT_EQ("Failed to set data for '" + refused.value + "'", e.Message());
            }
            for (size_t i = 0; i < p.effects.size(); ++i) {
                const Effect& e = p.effects[i];
                // The refused step itself counts as not done, hence i < step and not <=. With
                // three effects and step 1 refused, index 0 must hold its new value, and indices 1
                // and 2 their sentinels.
                const Value expected = i < step ? e.after : Sentinel(e);
                EXPECT_EQ(expected, regtest::ReadValue(p.root, KeyPath(p), e.value)) << e.value;
            }
            // Fatal, because back() needs a log that is not empty.
            ASSERT_FALSE(seam.Calls().empty());
            EXPECT_EQ(Fn::CloseKey, seam.Calls().back().fn);
            EXPECT_EQ(0, seam.OpenHandles());
        }
    }
    seam.ClearRules();
    // Keeps the loops from passing on a table that lost entries. Deletions are not counted, so
    // this number changes only when a write step is added to the table or taken out.
    EXPECT_EQ(12, refusals) << "every write step of the table was refused once";
}

// No rights on machine-wide keys: those procedures skip their key without an error and say so;
// the two per-user procedures still write.
TEST_F(CatalogueTest, RefusedMachineKeysAreSkippedAndReported)
{
    std::map<std::string, std::string> before;
    for (const Expected& p : Procedures()) {
        if (p.effects.empty()) continue;
        PlantSentinels(p);
        before[p.name] = regtest::Snapshot(p.root, KeyPath(p));
    }
    // Stands in for the sentinels of the procedure without effects, which the loop above skips:
    // this nested key must still be there at the end.
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Child");
    seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);

    for (const Expected& p : Procedures()) {
        SCOPED_TRACE(p.name);
        seam.ClearLog();
        const bool machine = p.root == HKEY_LOCAL_MACHINE;
        bool reached = false;
        // The result leaves the macro through the assignment. As reached starts out false, a
        // per-user procedure that throws fails the next check too.
        EXPECT_NO_THROW(reached = p.run());
        EXPECT_EQ(!machine, reached);
        if (machine) {
            // One refused create and nothing more: no value step is tried, and there is no close
            // because no handle was obtained.
            EXPECT_THAT(seam.Trace(), ElementsAre(std::string("CreateKeyEx HKLM ") + p.path +
                                                  " -> refused"));
            if (!p.effects.empty()) {
                EXPECT_EQ(before[p.name], regtest::Snapshot(p.root, KeyPath(p)));
            }
        } else {
            for (const Effect& e : p.effects)
                EXPECT_EQ(e.after, regtest::ReadValue(p.root, KeyPath(p), e.value));
        }
    }
    EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\Child"));
}

// The remote-computer namespaces: both subtrees go, however deep, deepest keys first and the
// highest index first at every level; anything else under NameSpace stays.
TEST_F(CatalogueTest, RemoveRemoteNamespacesDeletesNestedSubtrees)
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    const std::vector<std::string> tree = {
        "A\\A1\\A11", "A\\A1\\A12", "A\\A2", "B\\B1\\B11\\B111", "B\\B2", "C",
    };
    for (const std::string& g : {kGuid1, kGuid2})
        for (const std::string& k : tree)
            regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\" + k);
    regtest::WriteValue(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2 + "\\B", "v",
                        {REG_DWORD, Dword(5)});
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Other}\\Keep");
    regtest::WriteValue(HKEY_LOCAL_MACHINE, kNameSpace, "Kept", {REG_DWORD, Dword(9)});

    // Enumeration order of every key to be deleted, as the registry reports it.
    std::map<std::string, std::vector<std::string>> order;
    std::vector<std::string> pending = {"HKLM\\" + kNameSpace + "\\" + kGuid1,
                                        "HKLM\\" + kNameSpace + "\\" + kGuid2};
    while (!pending.empty()) {
        const std::string k = pending.back();
        pending.pop_back();
        order[k] = regtest::Subkeys(HKEY_LOCAL_MACHINE, k.substr(5));
        for (const std::string& s : order[k]) pending.push_back(k + "\\" + s);
    }

    EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());

    std::vector<std::string> deleted;
    for (const auto& c : seam.CallsOf(Fn::DeleteKey)) {
        EXPECT_EQ(ERROR_SUCCESS, c.result) << c.key << "\\" << c.name;
        deleted.push_back(c.key + "\\" + c.name);
    }
    EXPECT_EQ(24u, order.size()) << "both subtrees were built";
    EXPECT_EQ(order.size(), deleted.size()) << "every key of both subtrees, each once";
    for (size_t i = 0; i < deleted.size(); ++i)
        for (size_t j = i + 1; j < deleted.size(); ++j)
            EXPECT_NE(0u, deleted[j].rfind(deleted[i] + "\\", 0))
                << deleted[j] << " deleted after its ancestor " << deleted[i];
    for (const auto& [parent, children] : order) {
        std::vector<std::string> seen;
        for (const std::string& d : deleted)
            if (d.rfind(parent + "\\", 0) == 0 && d.find('\\', parent.size() + 1) == std::string::npos)
                seen.push_back(d.substr(parent.size() + 1));
        EXPECT_EQ(std::vector<std::string>(children.rbegin(), children.rend()), seen) << parent;
    }
    EXPECT_EQ("HKLM\\" + kNameSpace + "\\" + kGuid1, deleted[deleted.size() / 2 - 1]);
    EXPECT_EQ("HKLM\\" + kNameSpace + "\\" + kGuid2, deleted.back());

    EXPECT_THAT(regtest::Subkeys(HKEY_LOCAL_MACHINE, kNameSpace), ElementsAre("{Other}"));
    EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\{Other}\\Keep"));
    EXPECT_EQ((Value{REG_DWORD, Dword(9)}), regtest::ReadValue(HKEY_LOCAL_MACHINE, kNameSpace, "Kept"));

    const std::string once = regtest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace);
    EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());
    EXPECT_EQ(once, regtest::Snapshot(HKEY_LOCAL_MACHINE, kNameSpace)) << "nothing left to delete";
}

// A subtree whose walk fails is left standing, and the procedure says it did not get there; the
// other namespace is still removed.
TEST_F(CatalogueTest, RemoveRemoteNamespacesGoesOnAfterAFailedWalk)
{
    struct Case {
        const char* label;
        std::function<void(RegistrySeam&)> refuse;
        std::vector<std::string> remaining;  // below NameSpace
    };
    const Case cases[] = {
        {"size query of the first fails", [](RegistrySeam& s) { s.RefuseQueryInfo(kGuid1); },
         {kGuid1, kGuid1 + "\\X\\Y", kGuid1 + "\\Z"}},
        {"one index of the first fails", [](RegistrySeam& s) { s.RefuseEnum(kGuid1, 0); },
         {kGuid1, kGuid1 + "\\X\\Y"}},
        {"the first cannot be opened", [](RegistrySeam& s) { s.RefuseOpenOf(kGuid1); },
         {kGuid1, kGuid1 + "\\X\\Y", kGuid1 + "\\Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
        for (const std::string& g : {kGuid1, kGuid2}) {
            regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\X\\Y");
            regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + g + "\\Z");
        }
        seam.ClearRules();
        c.refuse(seam);
        EXPECT_NO_THROW(EXPECT_FALSE(Program("RemoveRemoteNamespaces").run()));
        for (const std::string& k : c.remaining)
            EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + k)) << k;
        EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
        EXPECT_EQ(0, seam.OpenHandles());
    }
    seam.ClearRules();
}

TEST_F(CatalogueTest, RemoveRemoteNamespacesCreatesAnEmptyNameSpaceWhenAbsent)
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    EXPECT_TRUE(Program("RemoveRemoteNamespaces").run());
    EXPECT_TRUE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace));
    EXPECT_EQ(0u, ValueCount(HKEY_LOCAL_MACHINE, kNameSpace)) << "no values, no subkeys";
}

TEST_F(CatalogueTest, RestorePrefetchWritesEvenWithoutSuperfetch)
{
    const std::string key =
        "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, key);
    regtest::WriteValue(HKEY_LOCAL_MACHINE, key, "EnablePrefetcher", {REG_DWORD, Dword(1)});
    EXPECT_TRUE(Program("RestorePrefetch").run());
    EXPECT_FALSE(regtest::ValueExists(HKEY_LOCAL_MACHINE, key, "EnableSuperfetch"));
    EXPECT_EQ((Value{REG_DWORD, Dword(3)}),
              regtest::ReadValue(HKEY_LOCAL_MACHINE, key, "EnablePrefetcher"));
}

std::vector<std::string> Names(std::span<const RegistrySetting> settings)
{
    std::vector<std::string> out;
    for (const RegistrySetting& s : settings) out.push_back(s.procedure);
    return out;
}

// What the run and the Restore dialog walk: groups in run order, procedures in call order, each
// entry bound to the procedure it names.
TEST_F(CatalogueTest, OptionGroupsAndRestoreSetInCallOrder)
{
    struct Group {
        const char* checkBox;
        const char* caption;
        std::vector<std::string> procedures;
    };
    const Group groups[] = {
        {"cDefrag", "Defrag the boot files.", {"EnableBootDefrag"}},
        {"cPrefetch", "Clean Prefetch.", {"EnablePrefetch"}},
        {"cBoot", "Optimize boot files.", {"RemoveRemoteNamespaces"}},
        {"cCache", "Optimize cache.",
         {"DisableStillImageService", "AllowSaveSettings", "DisableNetCrawling",
          "EnlargeMftZone"}},
    };
    const auto actual = OptionGroups();
    ASSERT_EQ(std::size(groups), actual.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_STREQ(groups[i].checkBox, actual[i].checkBox);
        EXPECT_STREQ(groups[i].caption, actual[i].caption);
        EXPECT_EQ(groups[i].procedures, Names(actual[i].settings));
    }
    EXPECT_THAT(Names(RestoreSet()),
                ElementsAre("RestoreBootDefrag", "RestoreMftZone", "RestorePrefetch"));

    std::map<std::string, const RegistrySetting*> byName;
    for (const Expected& p : Procedures()) byName[p.name] = p.setting;
    for (const OptionGroup& g : OptionGroups())
        for (const RegistrySetting& s : g.settings) EXPECT_EQ(byName[s.procedure], &s) << s.procedure;
    for (const RegistrySetting& s : RestoreSet()) EXPECT_EQ(byName[s.procedure], &s) << s.procedure;
}

// Applying every group, or the restore set, twice leaves the registry as applying it once.
TEST_F(CatalogueTest, GroupsAndRestoreSetTwiceEqualOnce)
{
    auto snapshot = [] {
        std::string all;
        for (const Expected& p : Procedures()) all += regtest::Snapshot(p.root, KeyPath(p));
        return all;
    };
    for (const Expected& p : Procedures()) PlantSentinels(p);
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2 + "\\Deep\\Er");

    auto applyGroups = [] {
        for (const OptionGroup& g : OptionGroups())
            for (const RegistrySetting& s : g.settings)
                EXPECT_EQ(SettingShortfall::None, ApplySetting(s)) << s.procedure;
    };
    auto applyRestore = [] {
        for (const RegistrySetting& s : RestoreSet()) EXPECT_EQ(SettingShortfall::None, ApplySetting(s)) << s.procedure;
    };
    auto keyOf = [](const char* name) {
        for (const Expected& p : Procedures())
            if (std::string(name) == p.name) return std::string(p.rootName) + "\\" + KeyPath(p);
        return std::string("?");
    };
    for (auto apply : {+applyGroups, +applyRestore}) {
        seam.ClearLog();
        apply();
        std::vector<std::string> keys;
        if (apply == +applyGroups) {
            for (const OptionGroup& g : OptionGroups())
                for (const RegistrySetting& s : g.settings) keys.push_back(keyOf(s.procedure));
        } else {
            for (const RegistrySetting& s : RestoreSet()) keys.push_back(keyOf(s.procedure));
        }
        EXPECT_EQ(keys, seam.ProcedureOpens()) << "one key per procedure, in call order";
        const std::string once = snapshot();
        apply();
        EXPECT_EQ(once, snapshot());
    }
    EXPECT_FALSE(regtest::KeyExists(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid2));
}

}  // namespace
