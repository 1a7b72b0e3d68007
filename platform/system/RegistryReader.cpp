#include "platform/system/RegistryReader.h"

#include "platform/system/Text.h"
#include <utility>

namespace {

// Reading needs no more than this; asking for less than full access is also what lets a user
// without administrator rights read the machine-wide keys.
REGSAM ReadAccess() { return KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | RegistryView(); }
// Data that keeps growing between the size query and the read: give up after this many tries.
constexpr int kMoreDataTries = 16;

LSTATUS Accept(LSTATUS rc, HKEY opened, ApiRegKey& key)
{
    key.reset(rc == ERROR_SUCCESS ? opened : nullptr);
    return rc;
}

// What one key holds, as far as reading it needs to know.
struct KeyInfo {
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
};

LSTATUS QueryInfo(HKEY key, KeyInfo& info)
{
    return RegistryApi().QueryInfoKeyW(key, nullptr, nullptr, nullptr, &info.subkeys, &info.longestSubkey,
                                       nullptr, &info.values, &info.longestValueName, &info.longestData,
                                       nullptr, nullptr);
}

// Every value of a key, in enumeration order, each handed to the visitor.
LSTATUS VisitValues(HKEY key, KeyInfo& info, TRegTreeVisitor& visitor)
{
    TRegValue value;
    int tries = 0;
    for (DWORD index = 0; index < info.values;) {
        DWORD nameLength = info.longestValueName + 1;
        DWORD size = info.longestData;
        value.name.assign(nameLength, u'\0');
        value.data.resize(size ? size : 1);
        const LSTATUS rc = RegistryApi().EnumValueW(key, index, Wide(value.name), &nameLength, nullptr,
                                                    &value.type, value.data.data(), &size);
        if (rc == ERROR_MORE_DATA && ++tries < kMoreDataTries) {
            // The key changed since it was measured: measure again and read the same index.
            const DWORD needed = size;
            if (const LSTATUS again = QueryInfo(key, info); again != ERROR_SUCCESS) return again;
            if (info.longestData < needed) info.longestData = needed;
            continue;
        }
        // Fewer values than counted (ERROR_NO_MORE_ITEMS) is a key changing under the walk: a
        // failure like any other, since what was read may not be what the key holds.
        if (rc != ERROR_SUCCESS) return rc;
        value.name.resize(nameLength);
        value.data.resize(size);
        if (!visitor.Value(value)) return ERROR_CANCELLED;
        ++index;
        tries = 0;
    }
    return ERROR_SUCCESS;
}

// One key of a walk: its handle while its subkeys are visited, and the next of them to visit.
struct WalkFrame {
    ApiRegKey key;
    KeyInfo info;
    DWORD next = 0;
    std::size_t pathLength = 0;
};

// Reads the key's own values after telling the visitor its path.
LSTATUS VisitKey(WalkFrame& frame, const std::u16string& path, TRegTreeVisitor& visitor)
{
    if (const LSTATUS rc = QueryInfo(frame.key.get(), frame.info); rc != ERROR_SUCCESS) return rc;
    if (!visitor.Key(path)) return ERROR_CANCELLED;
    return VisitValues(frame.key.get(), frame.info, visitor);
}

LSTATUS NextSubkey(WalkFrame& frame, std::u16string& name)
{
    const LSTATUS rc = EnumSubkey(frame.key.get(), frame.next, frame.info.longestSubkey, name);
    if (rc == ERROR_SUCCESS) ++frame.next;
    return rc;
}

// The name the registry holds for parent's child `name` (which the registry matches ignoring
// case): what an import re-creates the key as. ERROR_FILE_NOT_FOUND when no child matches.
LSTATUS StoredName(HKEY parent, const std::u16string& name, std::u16string& stored)
{
    using CompareFunction = LONG(WINAPI*)(const void*, const void*, BOOLEAN);
    struct Counted {
        USHORT length, maximumLength;
        const char16_t* buffer;
    };
    // ntdll's comparison is the one the registry matches names with.
    static const auto compare = reinterpret_cast<CompareFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlCompareUnicodeString")));
    const auto same = [&](const std::u16string& candidate) {
        if (candidate.size() != name.size()) return false;
        if (candidate == name) return true;
        if (!compare || name.size() > 0x7FFF) return false;
        const Counted a{USHORT(name.size() * 2), USHORT(name.size() * 2), name.data()};
        const Counted b{USHORT(candidate.size() * 2), USHORT(candidate.size() * 2), candidate.data()};
        return compare(&a, &b, TRUE) == 0;
    };
    KeyInfo info;
    if (const LSTATUS rc = QueryInfo(parent, info); rc != ERROR_SUCCESS) return rc;
    std::u16string candidate;
    for (DWORD index = 0; index < info.subkeys; ++index) {
        // As in a walk: fewer subkeys than counted is a failure, not the end.
        if (const LSTATUS rc = EnumSubkey(parent, index, info.longestSubkey, candidate); rc != ERROR_SUCCESS)
            return rc;
        if (same(candidate)) {
            stored = candidate;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace

LSTATUS EnumSubkey(HKEY key, DWORD index, DWORD& longest, std::u16string& name)
{
    for (int tries = 0; tries < kMoreDataTries; ++tries) {
        DWORD length = longest + 1;
        name.assign(length, u'\0');
        const LSTATUS rc =
            RegistryApi().EnumKeyExW(key, index, Wide(name), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            // A longer name came in since the key was measured: measure again, or, when the
            // measure does not grow, ask for more room anyway.
            DWORD subkeys = 0, now = 0;
            if (const LSTATUS again = RegistryApi().QueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &now,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr);
                again != ERROR_SUCCESS)
                return again;
            longest = now > longest ? now : longest + 256;
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        name.resize(length);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

LSTATUS OpenPathForReading(HKEY parent, const std::u16string& path, ApiRegKey& key)
{
    HKEY opened = nullptr;
    const LSTATUS rc = RegistryApi().OpenKeyExW(parent, Wide(path), 0, ReadAccess(), &opened);
    return Accept(rc, opened, key);
}

LSTATUS OpenChildForReading(HKEY parent, const std::u16string& name, ApiRegKey& key)
{
    HKEY opened = nullptr;
    const LSTATUS rc = RegistryApi().OpenChildW(parent, Wide(name), DWORD(name.size()), ReadAccess(), &opened);
    return Accept(rc, opened, key);
}

LSTATUS ReadValue(HKEY key, const std::u16string& name, TRegValue& value)
{
    std::vector<BYTE> data(64);
    for (int tries = 0; tries < kMoreDataTries; ++tries) {
        DWORD type = REG_NONE;
        DWORD size = DWORD(data.size());
        const LSTATUS rc = RegistryApi().QueryValueExW(key, Wide(name), nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            data.resize(size > data.size() ? size : data.size() * 2);
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        data.resize(size);
        value.name = name;
        value.type = type;
        value.data = std::move(data);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

LSTATUS FindAbsentPart(HKEY root, const std::u16string& path, std::u16string& absent)
{
    absent.clear();
    // Each leading part opened from the root as a whole: a level this user may not open is still
    // there, and the levels below it can be told apart all the same.
    for (std::size_t end = 0;; ++end) {
        end = path.find(u'\\', end);
        const std::u16string part = path.substr(0, end);
        if (!part.empty() && part.back() != u'\\') {
            ApiRegKey key;
            const LSTATUS rc = OpenPathForReading(root, part, key);
            if (rc == ERROR_FILE_NOT_FOUND) {
                absent = part;
                return ERROR_SUCCESS;
            }
            if (rc != ERROR_SUCCESS && rc != ERROR_ACCESS_DENIED) return rc;
        }
        if (end == std::u16string::npos) return ERROR_SUCCESS;
    }
}

LSTATUS WalkRegistryTree(HKEY parent, const std::u16string& name, TRegTreeVisitor& visitor)
{
    std::vector<WalkFrame> stack;
    // The last level of name as stored, looked up in the key above it.
    std::u16string path;
    const std::size_t slash = name.rfind(u'\\');
    if (slash == std::u16string::npos) {
        if (const LSTATUS rc = StoredName(parent, name, path); rc != ERROR_SUCCESS) return rc;
    } else {
        ApiRegKey above;
        if (const LSTATUS rc = OpenPathForReading(parent, name.substr(0, slash), above); rc != ERROR_SUCCESS)
            return rc;
        if (const LSTATUS rc = StoredName(above.get(), name.substr(slash + 1), path); rc != ERROR_SUCCESS) return rc;
        path.insert(0, name, 0, slash + 1);
    }
    stack.emplace_back();
    if (const LSTATUS rc = OpenChildForReading(parent, path, stack.back().key); rc != ERROR_SUCCESS) return rc;
    stack.back().pathLength = path.size();
    if (const LSTATUS rc = VisitKey(stack.back(), path, visitor); rc != ERROR_SUCCESS) return rc;

    std::u16string child;
    while (!stack.empty()) {
        WalkFrame& frame = stack.back();
        if (frame.next >= frame.info.subkeys) {
            stack.pop_back();  // closes its key
            continue;
        }
        // As for values: fewer subkeys than counted fails the walk.
        const LSTATUS rc = NextSubkey(frame, child);
        if (rc != ERROR_SUCCESS) return rc;
        path.resize(frame.pathLength);
        path += u'\\';
        path += child;
        WalkFrame next;
        if (const LSTATUS opened = OpenChildForReading(frame.key.get(), child, next.key); opened != ERROR_SUCCESS)
            return opened;
        next.pathLength = path.size();
        if (const LSTATUS visited = VisitKey(next, path, visitor); visited != ERROR_SUCCESS) return visited;
        stack.push_back(std::move(next));  // `frame` is not used past this point
    }
    return ERROR_SUCCESS;
}
