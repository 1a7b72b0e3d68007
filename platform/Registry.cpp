#include "platform/Registry.h"

#include <vector>
#include "platform/RegistryApi.h"

namespace {

bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

std::string WithoutLeadingBackslash(const std::string& key)
{
    return IsRelative(key) ? key : key.substr(1);
}

// Subkey names may hold double-byte characters on Far East systems, where the reported name
// length is in characters but the ANSI buffer needs bytes.
bool DoubleByteLocale() { return GetSystemMetrics(SM_DBCSENABLED) != 0; }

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

bool TRegistry::DeleteKey(const std::string& key)
{
    const bool relative = IsRelative(key);
    const std::string path = WithoutLeadingBackslash(key);
    const HKEY base = BaseKey(relative);

    // Stays null when the open fails, whatever the result code says.
    HKEY subtree = nullptr;
    RegistryApi().OpenKeyEx(base, path.c_str(), 0, access_, &subtree);
    if (subtree) {
        // The subtree is walked through this object, so its own open key stands in for a while;
        // the guard puts the remembered key back and closes the subtree's handle on every path.
        struct Restore {
            TRegistry& reg;
            HKEY remembered;
            HKEY subtree;
            ~Restore()
            {
                reg.currentKey_ = remembered;
                RegistryApi().CloseKey(subtree);
            }
        } restore{*this, currentKey_, subtree};
        currentKey_ = subtree;

        DWORD subkeys = 0, longest = 0;
        if (RegistryApi().QueryInfoKey(subtree, nullptr, nullptr, nullptr, &subkeys, &longest,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
            if (DoubleByteLocale()) longest *= 2;
            std::vector<char> name(longest + 1);
            for (DWORD i = subkeys; i-- > 0;) {
                DWORD length = longest + 1;
                if (RegistryApi().EnumKeyEx(subtree, i, name.data(), &length, nullptr, nullptr,
                                            nullptr, nullptr) == ERROR_SUCCESS)
                    DeleteKey(std::string(name.data(), length));
            }
        }
    }
    return RegistryApi().DeleteKey(base, path.c_str()) == ERROR_SUCCESS;
}
