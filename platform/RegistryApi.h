#pragma once
#include <windows.h>

// The eight advapi32 functions TRegistry uses, reached through one table so that tests can wrap
// them (record calls, refuse one) while every other call still reaches the real registry.
struct TRegistryApi {
    decltype(&::RegCreateKeyExA) CreateKeyEx;
    decltype(&::RegOpenKeyExA) OpenKeyEx;
    decltype(&::RegSetValueExA) SetValueEx;
    decltype(&::RegDeleteValueA) DeleteValue;
    decltype(&::RegDeleteKeyA) DeleteKey;
    decltype(&::RegEnumKeyExA) EnumKeyEx;
    decltype(&::RegQueryInfoKeyA) QueryInfoKey;
    decltype(&::RegCloseKey) CloseKey;
};

// The real advapi32 functions.
const TRegistryApi& RealRegistryApi();

// The table in use; starts as a copy of RealRegistryApi(). Tests replace entries and put them back.
TRegistryApi& RegistryApi();
