#include "platform/system/RegistryApi.h"

#include <string>
#include "platform/system/Handles.h"
#include "platform/system/Text.h"

namespace {

using NtStatus = LONG;

// ntdll's own types for a counted name and what it names, as every NT declares them.
struct CountedName {
    USHORT length;         // bytes, no terminating zero
    USHORT maximumLength;  // bytes
    PWSTR buffer;
};
struct ObjectAttributes {
    ULONG length;
    HANDLE rootDirectory;
    CountedName* objectName;
    ULONG attributes;
    PVOID securityDescriptor;
    PVOID securityQualityOfService;
};
constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE
constexpr ULONG kOpenLink = 0x100;        // OBJ_OPENLINK
// A counted name holds at most this many characters.
constexpr DWORD kLongestCountedName = 0x7FFF;

using NtOpenKeyFunction = NtStatus(WINAPI*)(PHANDLE, ACCESS_MASK, ObjectAttributes*);
using NtDeleteKeyFunction = NtStatus(WINAPI*)(HANDLE);
using StatusToErrorFunction = ULONG(WINAPI*)(NtStatus);
using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);

template <class F>
F Lookup(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// ntdll's key open and deletion by handle: the only ways to open a key as itself by its whole
// name, and to delete it without resolving its name again (which would follow a link). ntdll is
// in every process, so looking them up cannot fail in practice.
struct NativeKeys {
    NtOpenKeyFunction openKey = nullptr;
    NtDeleteKeyFunction deleteKey = nullptr;
    StatusToErrorFunction toError = nullptr;
    NativeKeys()
    {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        openKey = Lookup<NtOpenKeyFunction>(ntdll, "NtOpenKey");
        deleteKey = Lookup<NtDeleteKeyFunction>(ntdll, "NtDeleteKey");
        toError = Lookup<StatusToErrorFunction>(ntdll, "RtlNtStatusToDosError");
    }
};

const NativeKeys& Native()
{
    static const NativeKeys native;
    return native;
}

bool IsPredefined(HKEY key)
{
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG,
                      HKEY_PERFORMANCE_DATA})
        if (key == root) return true;
    return false;
}

REGSAM FindRegistryView()
{
    // Looked up, not imported: Windows XP before its second service pack lacks it.
    const auto isWow64 = Lookup<IsWow64ProcessFunction>(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    BOOL wow64 = FALSE;
    if (isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64) return KEY_WOW64_64KEY;
    return 0;
}

}  // namespace

REGSAM RegistryView()
{
    static const REGSAM view = FindRegistryView();
    return view;
}

LSTATUS WINAPI OpenKeyNoFollow(HKEY parent, LPCWSTR name, DWORD length, REGSAM access, PHKEY opened)
{
    if (!opened) return ERROR_INVALID_PARAMETER;
    *opened = nullptr;
    // No name would open the parent itself.
    if (!name || length == 0) return ERROR_INVALID_PARAMETER;
    if (length > kLongestCountedName) return ERROR_FILENAME_EXCED_RANGE;
    const NativeKeys& native = Native();
    if (!native.openKey || !native.toError) return ERROR_CALL_NOT_IMPLEMENTED;
    // A predefined key is no handle ntdll knows: open the real key behind it first.
    UniqueRegKey root;
    if (IsPredefined(parent)) {
        HKEY real = nullptr;
        const LSTATUS rc = ::RegOpenKeyExW(parent, nullptr, 0, KEY_QUERY_VALUE | RegistryView(), &real);
        if (rc != ERROR_SUCCESS) return rc;
        if (real == parent) {
            // The predefined key itself came back: open through advapi32, which knows it, as long
            // as the name can be passed whole that way.
            const std::u16string whole = FromWide(name, length);
            if (whole.find(u'\0') != std::u16string::npos) return ERROR_INVALID_NAME;
            return ::RegOpenKeyExW(parent, Wide(whole), REG_OPTION_OPEN_LINK,
                                   access, opened);
        }
        root.reset(real);
        parent = real;
    }
    CountedName counted{USHORT(length * sizeof(WCHAR)), USHORT(length * sizeof(WCHAR)), const_cast<PWSTR>(name)};
    ObjectAttributes attributes{sizeof(ObjectAttributes), parent, &counted, kCaseInsensitive | kOpenLink, nullptr,
                                nullptr};
    HANDLE key = nullptr;
    const NtStatus status = native.openKey(&key, access, &attributes);
    if (status != 0) return static_cast<LSTATUS>(native.toError(status));
    *opened = static_cast<HKEY>(key);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI DeleteKeyNoFollow(HKEY parent, LPCWSTR name, DWORD length, HKEY opened)
{
    const NativeKeys& native = Native();
    if (!native.deleteKey || !native.toError) return ERROR_CALL_NOT_IMPLEMENTED;
    if (opened) return static_cast<LSTATUS>(native.toError(native.deleteKey(opened)));
    HKEY own = nullptr;
    const LSTATUS rc = OpenKeyNoFollow(parent, name, length, DELETE | RegistryView(), &own);
    if (rc != ERROR_SUCCESS) return rc;
    const UniqueRegKey key(own);
    return static_cast<LSTATUS>(native.toError(native.deleteKey(key.get())));
}

const TRegistryApi& RealRegistryApi()
{
    static const TRegistryApi real{
        &::RegCreateKeyExA,  &::RegOpenKeyExA,   &::RegSetValueExA, &::RegDeleteValueA,
        &::RegCloseKey,      &::RegOpenKeyExW,   &::RegEnumKeyExW,  &::RegQueryInfoKeyW,
        &::RegEnumValueW,    &::RegQueryValueExW, &OpenKeyNoFollow,  &DeleteKeyNoFollow,
        &::RegCreateKeyExW,  &::RegSetValueExW,  &::RegDeleteValueW,
    };
    return real;
}
