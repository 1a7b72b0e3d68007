#pragma once
// Every registry entry the program may change, written out here from what the program is meant
// to do, independently of engine/Catalogue: the tests check the program against this table, so
// it must never be derived from the program's own. The other test tables (values with sentinels,
// the keys a run asks for, the packaged text) are looked up from it.
#include "platform/system/Handles.h"
#include <windows.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace settings {

// One value a procedure writes or deletes, in step order.
struct Setting {
    const char* name;
    DWORD type;         // REG_SZ, REG_DWORD, or REG_NONE for a value the step deletes
    const char* text;   // REG_SZ data
    DWORD number;       // REG_DWORD data
    DWORD bytes;        // the byte count the registry reports afterwards (0 when deleted)
};

struct Procedure {
    const char* name;
    const char* group;  // the option box whose group holds it; nullptr for the restore set
    HKEY root;
    const char* rootName;  // "HKLM" or "HKCU"
    const char* path;      // as the procedure passes it (NameSpace's ends in a backslash)
    std::vector<Setting> values;
    std::vector<const char*> deletedSubkeys;  // subkeys removed with their subtrees, in order
};

// The seven tweaks in run order (the groups in box order, the cache group's four as listed),
// then the restore set in the order the Restore dialog calls it.
inline const std::vector<Procedure>& All()
{
    static const std::vector<Procedure> all = {
        {"EnableBootDefrag", "cDefrag", HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
         {{"OptimizeComplete", REG_SZ, "Yes", 0, 4}, {"Enable", REG_SZ, "Y", 0, 2}},
         {}},
        {"EnablePrefetch", "cPrefetch", HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters",
         {{"EnableSuperfetch", REG_DWORD, nullptr, 1, 4}, {"EnablePrefetcher", REG_DWORD, nullptr, 1, 4}},
         {}},
        {"RemoveRemoteNamespaces", "cBoot", HKEY_LOCAL_MACHINE, "HKLM",
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace\\",
         {},
         {"{2227A280-3AEA-1069-A2DE-08002B30309D}", "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"}},
        {"DisableStillImageService", "cCache", HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet\\Services\\stisvc",
         {{"Start", REG_DWORD, nullptr, 4, 4}},
         {}},
        {"AllowSaveSettings", "cCache", HKEY_CURRENT_USER, "HKCU",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
         {{"NoSaveSettings", REG_DWORD, nullptr, 0, 4}},
         {}},
        {"DisableNetCrawling", "cCache", HKEY_CURRENT_USER, "HKCU",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
         {{"NoNetCrawling", REG_DWORD, nullptr, 1, 4}},
         {}},
        {"EnlargeMftZone", "cCache", HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
         {{"NtfsMftZoneReservation", REG_DWORD, nullptr, 3, 4}},
         {}},
        {"RestoreBootDefrag", nullptr, HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction",
         {{"OptimizeComplete", REG_SZ, "No", 0, 3}, {"Enable", REG_SZ, "N", 0, 2}},
         {}},
        {"RestoreMftZone", nullptr, HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet\\Control\\FileSystem",
         {{"NtfsMftZoneReservation", REG_DWORD, nullptr, 1, 4}},
         {}},
        {"RestorePrefetch", nullptr, HKEY_LOCAL_MACHINE, "HKLM",
         "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters",
         {{"EnableSuperfetch", REG_NONE, nullptr, 0, 0}, {"EnablePrefetcher", REG_DWORD, nullptr, 3, 4}},
         {}},
    };
    return all;
}

inline bool IsTweak(const Procedure& p) { return p.group != nullptr; }

// The seven tweaks, in run order.
inline std::vector<const Procedure*> Tweaks()
{
    std::vector<const Procedure*> out;
    for (const Procedure& p : All())
        if (IsTweak(p)) out.push_back(&p);
    return out;
}

inline const Procedure& Named(const std::string& name)
{
    for (const Procedure& p : All())
        if (name == p.name) return p;
    throw std::invalid_argument("no procedure " + name);
}

// The key path without the trailing backslash the NameSpace path is passed with.
inline std::string KeyPath(const Procedure& p)
{
    std::string k = p.path;
    if (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
}

// "HKLM\\SOFTWARE\\...": the key as the registry seam names it.
inline std::string RootedKey(const Procedure& p) { return std::string(p.rootName) + "\\" + KeyPath(p); }

// The NameSpace key and the two subkeys the boot group deletes.
inline const std::string& NameSpaceKey()
{
    static const std::string k = KeyPath(Named("RemoveRemoteNamespaces"));
    return k;
}
inline const std::string& DeletedSubkey(std::size_t i)
{
    static const std::vector<std::string> s(Named("RemoveRemoteNamespaces").deletedSubkeys.begin(),
                                            Named("RemoveRemoteNamespaces").deletedSubkeys.end());
    return s.at(i);
}

// The name of the one value a single-value procedure writes ("NoSaveSettings" for AllowSaveSettings).
inline std::string OnlyValueOf(const std::string& procedure)
{
    const Procedure& p = Named(procedure);
    if (p.values.size() != 1) throw std::invalid_argument(procedure + " writes more than one value");
    return p.values[0].name;
}

}  // namespace settings
