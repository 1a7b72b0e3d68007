// Every registry call of every procedure refused in turn, with several error codes: the message,
// the registry state left behind and the key handles, for each procedure and each call.
#include "support/gtest.h"

#include <algorithm>
#include <map>
#include <set>
#include "engine/Catalogue.h"
#include "platform/classlib/Exception.h"
#include "support/ExpectedSettings.h"
#include "support/RegistrySeam.h"

using namespace expectedsettings;
using Fn = RegistrySeam::Fn;

namespace {

// Below both namespaces: nested, with a value, so that a refusal deep in the walk has something
// to leave behind on every level.
const std::vector<std::string> kTree = {
    kGuid1 + "\\A\\A1",
    kGuid1 + "\\A\\A2",
    kGuid1 + "\\B",
    kGuid2 + "\\C\\C1\\C11",
};
const std::string kOther = "{Other}\\Keep";  // not the procedure's to delete

void PlantTree()
{
    regtest::DeleteTree(HKEY_LOCAL_MACHINE, kNameSpace);
    for (const std::string& k : kTree) regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + k);
    regtest::CreateKey(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kOther);
    regtest::WriteValue(HKEY_LOCAL_MACHINE, kNameSpace + "\\" + kGuid1 + "\\A", "v",
                        {REG_DWORD, Dword(7)});
}

void Prepare(const Expected& p)
{
    if (p.effects.empty()) {
        PlantTree();
    } else {
        PlantSentinels(p);  // the value RestorePrefetch deletes is there to be deleted
    }
}

// A key path below NameSpace, from a path the seam reports ("HKLM\\...\\NameSpace\\X\\Y").
std::string BelowNameSpace(const std::string& full)
{
    const std::string prefix = "HKLM\\" + kNameSpace;
    if (full.size() <= prefix.size() || full.compare(0, prefix.size(), prefix) != 0) return "";
    return full.substr(prefix.size() + 1);
}

// `node` and every key above it up to NameSpace.
void WithAncestors(const std::string& node, std::set<std::string>& keys)
{
    for (size_t at = node.find('\\'); at != std::string::npos; at = node.find('\\', at + 1))
        keys.insert(node.substr(0, at));
    keys.insert(node);
}

void WithSubtree(const std::string& node, const std::set<std::string>& all,
                 std::set<std::string>& keys)
{
    for (const std::string& k : all)
        if (k == node || k.rfind(node + "\\", 0) == 0) keys.insert(k);
}

// What must be left under NameSpace when `refused` (a call of the walk) fails. A key whose open
// or size query fails is not walked: its subkeys stay, and so does the key itself if it has any.
// A failed enumeration leaves the subkey it would have named, with its subtree, undeleted. A
// refused deletion leaves that key (its subkeys went first). Every key above one that is left
// stays too, since a key with subkeys cannot be deleted; everything else goes. A refused close
// does not stop the deletion of its key.
std::set<std::string> NameSpaceLeft(const RegistrySeam::Call& refused)
{
    std::set<std::string> all;
    for (const std::string& k : regtest::KeyTree(HKEY_LOCAL_MACHINE, kNameSpace)) all.insert(k);
    std::set<std::string> left;
    switch (refused.fn) {
    case Fn::CreateKeyEx: return all;  // NameSpace itself was not opened: nothing happens
    case Fn::OpenKeyEx:
    case Fn::QueryInfoKey: {
        const std::string node = BelowNameSpace(
            refused.fn == Fn::OpenKeyEx ? refused.key + "\\" + refused.name : refused.key);
        for (const std::string& k : all)
            if (k.rfind(node + "\\", 0) == 0) left.insert(k);
        break;
    }
    case Fn::EnumKeyEx:
        WithSubtree(BelowNameSpace(refused.key + "\\" + refused.name), all, left);
        break;
    case Fn::DeleteKey: left.insert(BelowNameSpace(refused.key + "\\" + refused.name)); break;
    case Fn::CloseKey: break;
    case Fn::SetValueEx:
    case Fn::DeleteValue:
    case Fn::EnumValue:
    case Fn::QueryValue: ADD_FAILURE() << "no value is written or read below NameSpace"; return all;
    }
    left.insert(kOther);
    for (const std::string& k : std::set<std::string>(left)) WithAncestors(k, left);
    return left;
}

struct Outcome {
    bool reached = true;       // the procedure's result
    std::string message;       // of the ERegistryException, empty when none
    std::vector<Value> values; // per effect, afterwards
    std::set<std::string> nameSpaceLeft;
    int handlesLeft = 0;       // open handles once the procedure returned
};

// Before each subtree's deletion, the path down to it is opened key by key as itself, for
// reading only, to see that no link lies on the way: a key there that reads as absent, while the
// registry's own resolution finds the subtree, keeps that subtree whole. Any other refusal there
// leaves the deletion to meet it. The subtree whose check the call at `at` is part of: the
// next one the deletion opens.
bool IsLinkCheck(const RegistrySeam::Call& c) { return c.fn == Fn::OpenKeyEx && (c.access & DELETE) == 0; }
std::string CheckedSubtree(const std::vector<RegistrySeam::Call>& calls, size_t at)
{
    for (size_t i = at; i < calls.size(); ++i)
        if (calls[i].fn == Fn::OpenKeyEx && (calls[i].access & DELETE)) return calls[i].name;
    return "";
}

// Expected outcome, from the step table alone.
Outcome Predict(const Expected& p, const std::vector<RegistrySeam::Call>& calls, size_t at, LONG code)
{
    const RegistrySeam::Call& refused = calls[at];
    Outcome o;
    for (const Effect& e : p.effects) o.values.push_back(e.after);
    if (p.effects.empty() && IsLinkCheck(refused)) {
        std::set<std::string> all;
        for (const std::string& k : regtest::KeyTree(HKEY_LOCAL_MACHINE, kNameSpace)) all.insert(k);
        o.nameSpaceLeft.insert(kOther);
        if (code == ERROR_FILE_NOT_FOUND && refused.options == REG_OPTION_OPEN_LINK) {
            WithSubtree(CheckedSubtree(calls, at), all, o.nameSpaceLeft);
            o.reached = false;
        }
        for (const std::string& k : std::set<std::string>(o.nameSpaceLeft)) WithAncestors(k, o.nameSpaceLeft);
        return o;
    }
    if (p.effects.empty()) {
        o.nameSpaceLeft = NameSpaceLeft(refused);
        // Anything of the two subtrees still standing is a setting not made.
        for (const std::string& k : o.nameSpaceLeft)
            if (k.rfind(kGuid1, 0) == 0 || k.rfind(kGuid2, 0) == 0) o.reached = false;
    }
    switch (refused.fn) {
    case Fn::CreateKeyEx:
        o.reached = false;
        for (size_t i = 0; i < p.effects.size(); ++i) o.values[i] = Sentinel(p.effects[i]);
        break;
    case Fn::SetValueEx:
    case Fn::DeleteValue: {
        const auto at = std::find_if(p.effects.begin(), p.effects.end(),
                                     [&](const Effect& e) { return e.value == refused.name; });
        if (at == p.effects.end()) {
            ADD_FAILURE() << "unknown value " << refused.name;
            break;
        }
        const size_t step = size_t(at - p.effects.begin());
        if (refused.fn == Fn::DeleteValue) {
            o.values[step] = Sentinel(*at);  // ignored: the next step still runs
        } else {
            o.message = "Failed to set data for '" + refused.name + "'";
            for (size_t i = step; i < p.effects.size(); ++i) o.values[i] = Sentinel(p.effects[i]);
        }
        break;
    }
    case Fn::CloseKey: o.handlesLeft = 1; break;  // nothing else to do about it
    default: break;
    }
    return o;
}

Outcome Observe(const Expected& p, RegistrySeam& seam)
{
    Outcome o;
    try {
        o.reached = p.run();
    } catch (const ERegistryException& e) {
        o.message = e.Message();
        if (o.message.empty()) o.message = "(empty message)";
    }
    for (const Effect& e : p.effects)
        o.values.push_back(regtest::ReadValue(p.root, KeyPath(p), e.value));
    if (p.effects.empty())
        for (const std::string& k : regtest::KeyTree(HKEY_LOCAL_MACHINE, kNameSpace))
            o.nameSpaceLeft.insert(k);
    o.handlesLeft = seam.OpenHandles();
    return o;
}

std::string Describe(const RegistrySeam::Call& c)
{
    std::string s = std::string(RegistrySeam::Name(c.fn)) + " " + c.key;
    if (c.fn == Fn::EnumKeyEx) s += " #" + std::to_string(c.index);
    if (!c.name.empty()) s += " " + c.name;
    return s;
}

struct Code {
    const char* label;
    LONG code;
};

// Access denied is the usual refusal; "not found" and "no more items" must not be mistaken for
// "already gone" or "end of the walk".
const Code kCodes[] = {
    {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND},
    {"ERROR_NO_MORE_ITEMS", ERROR_NO_MORE_ITEMS},
};

TEST(RegistryRefusals, EveryCallOfEveryProcedureRefusedInTurn)
{
    std::map<Fn, int> refusedKinds;
    int cases = 0;
    for (const Expected& p : Procedures()) {
        // The calls the procedure makes when nothing fails.
        std::vector<RegistrySeam::Call> calls;
        {
            Prepare(p);
            RegistrySeam seam;
            ASSERT_TRUE(p.run()) << p.name;
            calls = seam.Calls();
        }
        ASSERT_FALSE(calls.empty()) << p.name;
        for (size_t at = 0; at < calls.size(); ++at) {
            for (const Code& code : kCodes) {
                SCOPED_TRACE(std::string(p.name) + ": call " + std::to_string(at) + " " +
                             Describe(calls[at]) + " refused with " + code.label);
                ++cases;
                ++refusedKinds[calls[at].fn];
                Prepare(p);
                const Outcome expected = Predict(p, calls, at, code.code);
                RegistrySeam seam;
                seam.RefuseCallAt(at, code.code);
                const Outcome actual = Observe(p, seam);

                ASSERT_GT(seam.Calls().size(), at);
                EXPECT_TRUE(seam.Calls()[at].refused) << "a different call sequence";
                EXPECT_EQ(expected.reached, actual.reached);
                EXPECT_EQ(expected.message, actual.message);
                EXPECT_EQ(expected.values, actual.values);
                EXPECT_EQ(expected.nameSpaceLeft, actual.nameSpaceLeft);
                EXPECT_EQ(expected.handlesLeft, actual.handlesLeft)
                    << ::testing::PrintToString(seam.Trace());
                EXPECT_EQ(0, seam.StrayCloses());
                // A refused close is not tried again; every other handle was closed once.
                EXPECT_EQ(seam.CallsOf(Fn::CloseKey).size(),
                          seam.CallsOf(Fn::CreateKeyEx).size() + seam.CallsOf(Fn::OpenKeyEx).size() -
                              size_t(std::count_if(seam.Calls().begin(), seam.Calls().end(),
                                                   [](const RegistrySeam::Call& c) {
                                                       return (c.fn == Fn::CreateKeyEx ||
                                                               c.fn == Fn::OpenKeyEx) &&
                                                              c.result != ERROR_SUCCESS;
                                                   })));
                seam.CloseLeftHandles();
                // After a refused write nothing more is written or deleted.
                if (!expected.message.empty()) {
                    for (size_t i = at + 1; i < seam.Calls().size(); ++i)
                        EXPECT_EQ(Fn::CloseKey, seam.Calls()[i].fn) << seam.Trace()[i];
                }
            }
        }
    }
    // Every kind of call the procedures make was refused at least once.
    for (Fn fn : {Fn::CreateKeyEx, Fn::OpenKeyEx, Fn::SetValueEx, Fn::DeleteValue, Fn::DeleteKey,
                  Fn::EnumKeyEx, Fn::QueryInfoKey, Fn::CloseKey})
        EXPECT_GT(refusedKinds[fn], 0) << RegistrySeam::Name(fn);
    EXPECT_GT(cases, 150);
}

// With the key absent, a refused create leaves it absent: nothing is made on the way.
TEST(RegistryRefusals, ARefusedCreateLeavesNoKeyBehind)
{
    for (const Expected& p : Procedures()) {
        SCOPED_TRACE(p.name);
        regtest::DeleteTree(p.root, KeyPath(p));
        RegistrySeam seam;
        seam.RefuseCallAt(0);
        bool reached = true;
        EXPECT_NO_THROW(reached = p.run());
        EXPECT_FALSE(reached);
        EXPECT_FALSE(regtest::KeyExists(p.root, KeyPath(p)));
        EXPECT_EQ(1u, seam.Calls().size()) << ::testing::PrintToString(seam.Trace());
        EXPECT_EQ(0, seam.OpenHandles());
    }
}

}  // namespace
