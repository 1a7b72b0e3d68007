#include "platform/RegistryApi.h"

#include "platform/Handles.h"

namespace {

using NtStatus = LONG;
using NtDeleteKeyFunction = NtStatus(WINAPI*)(HANDLE);
using StatusToErrorFunction = ULONG(WINAPI*)(NtStatus);

// ntdll's key deletion by handle: the only way to delete a key without resolving its name again,
// which would follow a link. ntdll is in every process, so looking it up cannot fail in practice.
struct NativeKeyDeletion {
    NtDeleteKeyFunction deleteKey = nullptr;
    StatusToErrorFunction toError = nullptr;
    NativeKeyDeletion()
    {
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            deleteKey = reinterpret_cast<NtDeleteKeyFunction>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDeleteKey")));
            toError = reinterpret_cast<StatusToErrorFunction>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        }
    }
};

const NativeKeyDeletion& Native()
{
    static const NativeKeyDeletion native;
    return native;
}

}  // namespace

LSTATUS WINAPI DeleteKeyNoFollow(HKEY parent, LPCWSTR name, HKEY opened)
{
    // An empty name would open, and delete, the parent itself.
    if (!name || !*name) return ERROR_INVALID_PARAMETER;
    const NativeKeyDeletion& native = Native();
    if (!native.deleteKey || !native.toError) return ERROR_CALL_NOT_IMPLEMENTED;
    if (opened) return static_cast<LSTATUS>(native.toError(native.deleteKey(opened)));
    HKEY own = nullptr;
    const LSTATUS rc = ::RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, DELETE, &own);
    if (rc != ERROR_SUCCESS) return rc;
    const UniqueRegKey key(own);
    return static_cast<LSTATUS>(native.toError(native.deleteKey(key.get())));
}

const TRegistryApi& RealRegistryApi()
{
    static const TRegistryApi real{
        &::RegCreateKeyExA, &::RegOpenKeyExA,     &::RegSetValueExA, &::RegDeleteValueA,
        &::RegCloseKey,     &::RegOpenKeyExW,     &::RegEnumKeyExW,  &::RegQueryInfoKeyW,
        &::RegEnumValueW,   &::RegQueryValueExW,  &DeleteKeyNoFollow,
    };
    return real;
}

TRegistryApi& RegistryApi()
{
    static TRegistryApi current = RealRegistryApi();
    return current;
}
