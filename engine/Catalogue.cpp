#include "engine/Catalogue.h"

#include "engine/OriginalsFile.h"
#include "platform/classlib/Registry.h"

namespace {

using Op = RegistryOperation;
using Root = RegistryRoot;

constexpr const char* kBootOptimize = "SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction";
constexpr const char* kPrefetchParameters =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";
// The trailing backslash is part of the stored path; the open still yields NameSpace itself.
constexpr const char* kRemoteNameSpace =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace\\";
constexpr const char* kStillImage = "SYSTEM\\CurrentControlSet\\Services\\stisvc";
constexpr const char* kExplorerPolicies =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr const char* kExplorerAdvanced =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr const char* kFileSystem = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";

constexpr RegistryStep kEnableBootDefrag[] = {
    {Op::WriteString, "OptimizeComplete", 0, "Yes"},
    {Op::WriteString, "Enable", 0, "Y"},
};
constexpr RegistryStep kEnablePrefetch[] = {
    {Op::WriteInteger, "EnableSuperfetch", 1},
    {Op::WriteInteger, "EnablePrefetcher", 1},
};
constexpr RegistryStep kRemoveRemoteNamespaces[] = {
    {Op::DeleteKey, "{2227A280-3AEA-1069-A2DE-08002B30309D}"},
    {Op::DeleteKey, "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"},
};
constexpr RegistryStep kDisableStillImageService[] = {{Op::WriteInteger, "Start", 4}};
constexpr RegistryStep kAllowSaveSettings[] = {{Op::WriteInteger, "NoSaveSettings", 0}};
constexpr RegistryStep kDisableNetCrawling[] = {{Op::WriteInteger, "NoNetCrawling", 1}};
constexpr RegistryStep kEnlargeMftZone[] = {{Op::WriteInteger, "NtfsMftZoneReservation", 3}};
constexpr RegistryStep kRestoreBootDefrag[] = {
    {Op::WriteString, "OptimizeComplete", 0, "No"},
    {Op::WriteString, "Enable", 0, "N"},
};
constexpr RegistryStep kRestoreMftZone[] = {{Op::WriteInteger, "NtfsMftZoneReservation", 1}};
constexpr RegistryStep kRestorePrefetch[] = {
    {Op::DeleteValue, "EnableSuperfetch"},
    {Op::WriteInteger, "EnablePrefetcher", 3},
};

enum Index {
    iEnableBootDefrag, iEnablePrefetch, iRemoveRemoteNamespaces, iDisableStillImageService,
    iAllowSaveSettings, iDisableNetCrawling, iEnlargeMftZone, iRestoreBootDefrag, iRestoreMftZone,
    iRestorePrefetch, kSettingCount
};

// Each group and the restore set is a run of consecutive entries, in call order.
constexpr RegistrySetting kCatalogue[kSettingCount] = {
    {"EnableBootDefrag", Root::LocalMachine, kBootOptimize, kEnableBootDefrag},
    {"EnablePrefetch", Root::LocalMachine, kPrefetchParameters, kEnablePrefetch},
    {"RemoveRemoteNamespaces", Root::LocalMachine, kRemoteNameSpace, kRemoveRemoteNamespaces},
    {"DisableStillImageService", Root::LocalMachine, kStillImage, kDisableStillImageService},
    {"AllowSaveSettings", Root::CurrentUser, kExplorerPolicies, kAllowSaveSettings},
    {"DisableNetCrawling", Root::CurrentUser, kExplorerAdvanced, kDisableNetCrawling},
    {"EnlargeMftZone", Root::LocalMachine, kFileSystem, kEnlargeMftZone},
    {"RestoreBootDefrag", Root::LocalMachine, kBootOptimize, kRestoreBootDefrag},
    {"RestoreMftZone", Root::LocalMachine, kFileSystem, kRestoreMftZone},
    {"RestorePrefetch", Root::LocalMachine, kPrefetchParameters, kRestorePrefetch},
};

constexpr std::span<const RegistrySetting> Entries(Index first, Index end)
{
    return std::span<const RegistrySetting>(kCatalogue).subspan(first, end - first);
}

constexpr OptionGroup kOptionGroups[kOptionGroupCount] = {
    {"cDefrag", "Defrag the boot files.", Entries(iEnableBootDefrag, iEnablePrefetch)},
    {"cPrefetch", "Clean Prefetch.", Entries(iEnablePrefetch, iRemoveRemoteNamespaces)},
    {"cBoot", "Optimize boot files.", Entries(iRemoveRemoteNamespaces, iDisableStillImageService)},
    {"cCache", "Optimize cache.", Entries(iDisableStillImageService, iRestoreBootDefrag)},
};
constexpr std::span<const RegistrySetting> kRestoreSet = Entries(iRestoreBootDefrag, kSettingCount);

// What kept the step from being made in full.
SettingShortfall Perform(TRegistry& reg, const RegistrySetting& setting, const RegistryStep& step)
{
    switch (step.operation) {
    case Op::WriteInteger: reg.WriteInteger(step.name, step.number); break;
    case Op::WriteString: reg.WriteString(step.name, step.text); break;
    // A value that is already gone is what we want; the result does not matter.
    case Op::DeleteValue: reg.DeleteValue(step.name); break;
    // A subtree that was not there is as good as deleted; one that is still there, even in part,
    // is a setting not made.
    case Op::DeleteKey:
        // Behind a link, or left in place by the copy of the originals: kept, a setting not made.
        if (!OriginalsAllowDeleting(RootKeyOf(setting.root), setting.path, step.name))
            return SettingShortfall::NotAllChanged;
        switch (reg.DeleteKeyTree(step.name)) {
        case TKeyDeletion::Deleted:
        case TKeyDeletion::WasAbsent: break;
        case TKeyDeletion::Refused: return SettingShortfall::Refused;
        case TKeyDeletion::StillThere: return SettingShortfall::NotAllChanged;
        }
        break;
    }
    return SettingShortfall::None;
}

}  // namespace

HKEY RootKeyOf(RegistryRoot root)
{
    return root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

SettingShortfall ApplySetting(const RegistrySetting& setting)
{
    TRegistry reg;
    reg.SetRootKey(RootKeyOf(setting.root));
    if (!reg.OpenKey(setting.path, true)) return SettingShortfall::Refused;
    SettingShortfall result = SettingShortfall::None;
    for (const RegistryStep& step : setting.steps) {
        const SettingShortfall shortfall = Perform(reg, setting, step);
        // A refusal says the most: what to do about it (run as an administrator) is known.
        if (shortfall == SettingShortfall::Refused || result == SettingShortfall::None) result = shortfall;
    }
    return result;
}

std::span<const RegistrySetting> RegistryCatalogue() { return kCatalogue; }
std::span<const OptionGroup> OptionGroups() { return kOptionGroups; }
std::span<const RegistrySetting> RestoreSet() { return kRestoreSet; }
