#include "platform/classlib/Registry.h"

#include "platform/system/RegistryApi.h"
#include "platform/system/Text.h"

namespace {

bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

std::string WithoutLeadingBackslash(const std::string& key)
{
    return IsRelative(key) ? key : key.substr(1);
}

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
    return DeleteRegistryTree(BaseKey(IsRelative(key)), AnsiToUtf16(WithoutLeadingBackslash(key)), access_);
}
