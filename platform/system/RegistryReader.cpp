#include "platform/system/RegistryReader.h"

#include <utility>
#include "platform/system/Text.h"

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

}  // namespace

LSTATUS ReadValues(TRegWalkKey& walked, const std::function<bool(const TRegValue&)>& each)
{
    const HKEY key = walked.key;
    TRegKeyInfo& info = walked.info;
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
            if (const LSTATUS again = QueryKeyInfo(key, info); again != ERROR_SUCCESS) return again;
            if (info.longestData < needed) info.longestData = needed;
            continue;
        }
        // Fewer values than counted (ERROR_NO_MORE_ITEMS) is a key changing under the walk.
        if (rc != ERROR_SUCCESS) return rc;
        value.name.resize(nameLength);
        value.data.resize(size);
        if (!each(value)) return ERROR_CANCELLED;
        ++index;
        tries = 0;
    }
    return ERROR_SUCCESS;
}

namespace {

// The name the registry holds for parent's child `name` (which the registry matches ignoring
// case): what an import re-creates the key as. ERROR_FILE_NOT_FOUND when no child matches.
LSTATUS StoredName(HKEY parent, const std::u16string& name, std::u16string& stored)
{
    TRegKeyInfo info;
    if (const LSTATUS rc = QueryKeyInfo(parent, info); rc != ERROR_SUCCESS) return rc;
    std::u16string candidate;
    for (DWORD index = 0; index < info.subkeys; ++index) {
        // As in a walk: fewer subkeys than counted is a failure, not the end.
        if (const LSTATUS rc = EnumSubkey(parent, index, info.longestSubkey, candidate); rc != ERROR_SUCCESS)
            return rc;
        if (SameRegistryName(candidate, name)) {
            stored = candidate;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace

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

LSTATUS OpenPathNoFollow(HKEY root, const std::u16string& path, ApiRegKey& key)
{
    key.reset();
    ApiRegKey level;
    HKEY at = root;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find(u'\\', begin);
        if (end == std::u16string::npos) end = path.size();
        if (end > begin) {
            ApiRegKey next;
            if (const LSTATUS rc = OpenChildForReading(at, path.substr(begin, end - begin), next); rc != ERROR_SUCCESS)
                return rc;
            level = std::move(next);
            at = level.get();
        }
        begin = end + 1;
    }
    if (!level) return ERROR_INVALID_PARAMETER;  // no name is no key below the root
    key = std::move(level);
    return ERROR_SUCCESS;
}

bool SameRegistryName(std::u16string_view a, std::u16string_view b)
{
    using CompareFunction = LONG(WINAPI*)(const void*, const void*, BOOLEAN);
    struct Counted {
        USHORT length, maximumLength;
        const char16_t* buffer;
    };
    // ntdll's comparison is the one the registry matches names with.
    static const auto compare = reinterpret_cast<CompareFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlCompareUnicodeString")));
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    if (!compare || a.size() > 0x7FFF) return false;
    const Counted x{USHORT(a.size() * 2), USHORT(a.size() * 2), a.data()};
    const Counted y{USHORT(b.size() * 2), USHORT(b.size() * 2), b.data()};
    return compare(&x, &y, TRUE) == 0;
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

LSTATUS WalkRegistryTree(HKEY parent, const std::u16string& name, TRegWalkVisitor& visitor)
{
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
    return WalkRegistry(parent, path, ReadAccess(), TRegWalkOrder::KeysFirst, visitor);
}
