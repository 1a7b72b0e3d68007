#include "platform/classlib/Registry.h"

#include <vector>
#include "platform/system/RegistryApi.h"
#include "platform/system/RegistryWalk.h"
#include "platform/system/Text.h"

namespace {

bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

std::string WithoutLeadingBackslash(const std::string& key)
{
    return IsRelative(key) ? key : key.substr(1);
}

// Deletes each key of a walk after its subkeys, through the handle the walk opened it with (a
// second open would cost a round trip to the registry a key), and remembers why something is
// still there. A key whose name cannot be read or that cannot be opened stays, and so do the
// keys above it; the rest of the subtree still goes.
class SubtreeDeletion : public TRegWalkVisitor {
public:
    LSTATUS Visit(TRegWalkKey& key, const std::u16string&) override
    {
        const LSTATUS rc =
            RegistryApi().DeleteKeyW(key.parent, Wide(key.name), DWORD(key.name.size()), key.key.get());
        // What kept a key in place: the first failure below it, else its own deletion's.
        const LSTATUS because = FirstFailure(key) != ERROR_SUCCESS ? FirstFailure(key) : rc;
        if (key.depth == 0) {
            topOpen_ = key.openResult;
            topDelete_ = rc;
            topLeftBecause_ = because;
        }
        failures_.resize(key.depth);
        // A key that was not there by now leaves nothing behind.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : because;
    }
    bool Failed(TRegWalkKey& key, LSTATUS rc) override
    {
        if (failures_.size() <= key.depth) failures_.resize(key.depth + 1, ERROR_SUCCESS);
        if (failures_[key.depth] == ERROR_SUCCESS) failures_[key.depth] = rc;
        return true;
    }

    TKeyDeletion Result() const
    {
        if (topDelete_ == ERROR_SUCCESS) return TKeyDeletion::Deleted;
        // Absent only when both the open and the deletion found nothing: either alone may be a
        // refusal that happens to say "not found".
        if (topDelete_ == ERROR_FILE_NOT_FOUND && topOpen_ == ERROR_FILE_NOT_FOUND) return TKeyDeletion::WasAbsent;
        return topLeftBecause_ == ERROR_ACCESS_DENIED ? TKeyDeletion::Refused : TKeyDeletion::StillThere;
    }

private:
    LSTATUS FirstFailure(const TRegWalkKey& key) const
    {
        return key.depth < failures_.size() ? failures_[key.depth] : ERROR_SUCCESS;
    }

    // The first failure met in each key on the walk's path, or below it.
    std::vector<LSTATUS> failures_;
    LSTATUS topOpen_ = ERROR_SUCCESS;
    LSTATUS topDelete_ = ERROR_SUCCESS;
    LSTATUS topLeftBecause_ = ERROR_SUCCESS;
};

}  // namespace

void TRegistry::CloseKey() { currentKey_.reset(); }

void TRegistry::SetRootKey(HKEY root)
{
    if (root == rootKey_) return;
    rootKey_ = root;
    CloseKey();
}

HKEY TRegistry::BaseKey(bool relative) const
{
    return (relative && currentKey_) ? currentKey_.get() : rootKey_;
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
    currentKey_.reset(opened);  // closes the key open before
    return true;
}

void TRegistry::WriteData(const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    if (RegistryApi().SetValueEx(currentKey_.get(), name.c_str(), 0, type, data, size) != ERROR_SUCCESS)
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
    return RegistryApi().DeleteValue(currentKey_.get(), name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::string& key) { return DeleteKeyTree(key) == TKeyDeletion::Deleted; }

TKeyDeletion TRegistry::DeleteKeyTree(const std::string& key)
{
    const HKEY base = BaseKey(IsRelative(key));
    const std::u16string path = AnsiToUtf16(WithoutLeadingBackslash(key));
    // No name is no subkey: opening "" would yield the base key itself and empty it.
    if (path.empty()) return TKeyDeletion::WasAbsent;
    SubtreeDeletion deletion;
    // Highest index first at every level: deleting a key leaves the lower indices where they were.
    WalkRegistry(base, path, access_, TRegWalkOrder::SubkeysFirst, deletion);
    return deletion.Result();
}
