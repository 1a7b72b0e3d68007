#include "platform/RegistryApi.h"

const TRegistryApi& RealRegistryApi()
{
    static const TRegistryApi real{
        &::RegCreateKeyExA, &::RegOpenKeyExA, &::RegSetValueExA, &::RegDeleteValueA,
        &::RegDeleteKeyA,   &::RegEnumKeyExA, &::RegQueryInfoKeyA, &::RegCloseKey,
    };
    return real;
}

TRegistryApi& RegistryApi()
{
    static TRegistryApi current = RealRegistryApi();
    return current;
}
