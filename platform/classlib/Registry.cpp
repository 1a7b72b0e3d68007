#include "platform/classlib/Registry.h"

#include <utility>
#include <vector>
#include "platform/system/RegistryApi.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/Text.h"

namespace {

bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

std::string WithoutLeadingBackslash(const std::string& key)
{
    return IsRelative(key) ? key : key.substr(1);
}

// One key of a subtree being deleted: its parent's handle and its own name as stored, its handle
// while its subkeys are visited, how many of them are still to visit, and why something below it
// is still there (the first failure met in it or below it).
struct WalkFrame {
    HKEY parent;
    std::u16string name;
    HKEY handle = nullptr;
    LSTATUS openResult = ERROR_SUCCESS;
    DWORD remaining = 0;
    DWORD longest = 0;
    LSTATUS leftBecause = ERROR_SUCCESS;

    WalkFrame(HKEY p, std::u16string n) : parent(p), name(std::move(n)) {}
    WalkFrame(WalkFrame&& o) noexcept
        : parent(o.parent), name(std::move(o.name)), handle(std::exchange(o.handle, nullptr)),
          openResult(o.openResult), remaining(o.remaining), longest(o.longest), leftBecause(o.leftBecause)
    {
    }
    WalkFrame(const WalkFrame&) = delete;
    WalkFrame& operator=(const WalkFrame&) = delete;
    WalkFrame& operator=(WalkFrame&&) = delete;
    ~WalkFrame() { Close(); }

    void Note(LSTATUS rc)
    {
        if (leftBecause == ERROR_SUCCESS) leftBecause = rc;
    }
    // Opens the key as itself by its whole name, never what a link points to. Only whether a
    // handle came back decides whether the subkeys are visited.
    void Open(REGSAM access)
    {
        HKEY opened = nullptr;
        openResult = RegistryApi().OpenChildW(parent, Wide(name), DWORD(name.size()), access, &opened);
        if (!opened) {
            Note(openResult);
            return;
        }
        handle = opened;
        DWORD subkeys = 0, longestName = 0;
        const LSTATUS rc = RegistryApi().QueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, &longestName,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS) {
            remaining = subkeys;
            longest = longestName;
        } else {
            Note(rc);
        }
    }
    void Close()
    {
        if (handle) RegistryApi().CloseKey(std::exchange(handle, nullptr));
    }
};

}  // namespace

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::CloseKey()
{
    if (currentKey_) {
        RegistryApi().CloseKey(currentKey_);
        currentKey_ = nullptr;
    }
}

void TRegistry::SetRootKey(HKEY root)
{
    if (root == rootKey_) return;
    rootKey_ = root;
    CloseKey();
}

HKEY TRegistry::BaseKey(bool relative) const
{
    return (relative && currentKey_) ? currentKey_ : rootKey_;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    const bool relative = IsRelative(key);
    const std::string path = WithoutLeadingBackslash(key);
    HKEY opened = nullptr;
    LSTATUS rc;
    if (canCreate && !path.empty()) {
        DWORD disposition = 0;
        rc = RegistryApi().CreateKeyEx(BaseKey(relative), path.c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, access_, nullptr, &opened,
                                       &disposition);
    } else {
        rc = RegistryApi().OpenKeyEx(BaseKey(relative), path.c_str(), 0, access_, &opened);
    }
    if (rc != ERROR_SUCCESS) return false;
    CloseKey();
    currentKey_ = opened;
    return true;
}

void TRegistry::WriteData(const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    if (RegistryApi().SetValueEx(currentKey_, name.c_str(), 0, type, data, size) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteInteger(const std::string& name, DWORD value)
{
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    WriteData(name, REG_DWORD, bytes, sizeof bytes);
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    WriteData(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
}

bool TRegistry::DeleteValue(const std::string& name)
{
    return RegistryApi().DeleteValue(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::string& key) { return DeleteKeyTree(key) == TKeyDeletion::Deleted; }

TKeyDeletion TRegistry::DeleteKeyTree(const std::string& key)
{
    const HKEY base = BaseKey(IsRelative(key));
    // In the code page the ANSI functions would read it in.
    const std::u16string path = AnsiToUtf16(WithoutLeadingBackslash(key));
    // No name is no subkey: opening "" would yield the base key itself and empty it.
    if (path.empty()) return TKeyDeletion::WasAbsent;
    std::vector<WalkFrame> stack;
    stack.emplace_back(base, path);
    stack.back().Open(access_);
    const LSTATUS topOpen = stack.back().openResult;
    LSTATUS topDelete = ERROR_SUCCESS;
    LSTATUS topLeftBecause = ERROR_SUCCESS;
    std::u16string name;
    while (!stack.empty()) {
        WalkFrame& frame = stack.back();
        if (frame.handle && frame.remaining > 0) {
            // The highest index first: deleting it leaves the lower indices where they were.
            const DWORD index = --frame.remaining;
            if (const LSTATUS rc = EnumSubkey(frame.handle, index, frame.longest, name); rc != ERROR_SUCCESS) {
                frame.Note(rc);  // that subkey stays, and so does this key
                continue;
            }
            // A child is opened by its whole name, never by a part of it that may name its parent
            // or a sibling: so the walk only ever goes down, and ends.
            const HKEY parent = frame.handle;  // the push below may move the frame
            stack.emplace_back(parent, name);
            stack.back().Open(access_);
            continue;
        }
        // Every subkey has had its turn: delete this key, through its own handle when it has
        // one (a second open would cost a round trip to the registry a key), then close it.
        const LSTATUS rc = RegistryApi().DeleteKeyW(frame.parent, Wide(frame.name), DWORD(frame.name.size()),
                                                    frame.handle);
        frame.Close();
        // What kept a key in place: the first failure below it, else its own deletion's.
        const LSTATUS because = frame.leftBecause != ERROR_SUCCESS ? frame.leftBecause : rc;
        if (stack.size() == 1) {
            topDelete = rc;
            topLeftBecause = because;
        }
        stack.pop_back();
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND && !stack.empty()) stack.back().Note(because);
    }
    if (topDelete == ERROR_SUCCESS) return TKeyDeletion::Deleted;
    // Absent only when both the open and the deletion found nothing: either alone may be a
    // refusal that happens to say "not found".
    if (topDelete == ERROR_FILE_NOT_FOUND && topOpen == ERROR_FILE_NOT_FOUND) return TKeyDeletion::WasAbsent;
    return topLeftBecause == ERROR_ACCESS_DENIED ? TKeyDeletion::Refused : TKeyDeletion::StillThere;
}
