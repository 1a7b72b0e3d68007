#pragma once
// What each of the ten procedures must do, written out independently of engine/Catalogue.cpp so
// that tests check the catalogue against it rather than against itself.
#include <windows.h>
#include <string>
#include <vector>
#include "engine/Catalogue.h"
#include "support/RegistrySeam.h"

namespace expectedsettings {

using regtest::Dword;
using regtest::Sz;
using regtest::Value;

inline const std::string kNameSpace =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace";
inline const std::string kGuid1 = "{2227A280-3AEA-1069-A2DE-08002B30309D}";
inline const std::string kGuid2 = "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}";

// One step's lasting effect: the value afterwards (REG_NONE for a deleted value) and the byte
// count the registry must report.
struct Effect {
    std::string value;
    Value after;
    DWORD bytes;
};

// What each procedure must do, written out independently of the catalogue it is checked against.
struct Expected {
    const char* name;
    bool (*run)();
    HKEY root;
    const char* rootName;
    std::string path;  // as the procedure passes it
    std::vector<Effect> effects;  // in step order
};

inline const Value kDeleted{};

inline const std::vector<Expected>& Procedures()
{
    static const std::vector<Expected> all = {
        {"EnableBootDefrag", &EnableBootDefrag, HKEY_LOCAL_MACHINE, "HKLM",
         "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
         {{"OptimizeComplete", {REG_SZ, Sz("Yes")}, 4}, {"Enable", {REG_SZ, Sz("Y")}, 2}}},
        {"EnablePrefetch", &EnablePrefetch, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\"
         "PrefetchParameters",
         {{"EnableSuperfetch", {REG_DWORD, Dword(1)}, 4},
          {"EnablePrefetcher", {REG_DWORD, Dword(1)}, 4}}},
        {"RemoveRemoteNamespaces", &RemoveRemoteNamespaces, HKEY_LOCAL_MACHINE, "HKLM",
         kNameSpace + "\\", {}},
        {"DisableStillImageService", &DisableStillImageService, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Services\\stisvc", {{"Start", {REG_DWORD, Dword(4)}, 4}}},
        {"AllowSaveSettings", &AllowSaveSettings, HKEY_CURRENT_USER, "HKCU",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
         {{"NoSaveSettings", {REG_DWORD, Dword(0)}, 4}}},
        {"DisableNetCrawling", &DisableNetCrawling, HKEY_CURRENT_USER, "HKCU",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
         {{"NoNetCrawling", {REG_DWORD, Dword(1)}, 4}}},
        {"EnlargeMftZone", &EnlargeMftZone, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
         {{"NtfsMftZoneReservation", {REG_DWORD, Dword(3)}, 4}}},
        {"RestoreBootDefrag", &RestoreBootDefrag, HKEY_LOCAL_MACHINE, "HKLM",
         "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
         {{"OptimizeComplete", {REG_SZ, Sz("No")}, 3}, {"Enable", {REG_SZ, Sz("N")}, 2}}},
        {"RestoreMftZone", &RestoreMftZone, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
         {{"NtfsMftZoneReservation", {REG_DWORD, Dword(1)}, 4}}},
        {"RestorePrefetch", &RestorePrefetch, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\"
         "PrefetchParameters",
         {{"EnableSuperfetch", kDeleted, 0}, {"EnablePrefetcher", {REG_DWORD, Dword(3)}, 4}}},
    };
    return all;
}

inline std::string KeyPath(const Expected& p)
{
    std::string k = p.path;
    if (k.back() == '\\') k.pop_back();
    return k;
}

// A value of the same type as the procedure writes, with different data, so that an untouched
// value is told apart from a written one.
inline Value Sentinel(const Effect& e)
{
    if (e.after.type == REG_SZ) return {REG_SZ, Sz("old")};
    return {REG_DWORD, Dword(0xDEADBEEF)};
}

inline void PlantSentinels(const Expected& p)
{
    regtest::DeleteTree(p.root, KeyPath(p));
    regtest::CreateKey(p.root, KeyPath(p));
    for (const Effect& e : p.effects) regtest::WriteValue(p.root, KeyPath(p), e.value, Sentinel(e));
}

}  // namespace expectedsettings
