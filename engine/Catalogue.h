#pragma once
#include <windows.h>
#include <cstddef>
#include <span>

// Every registry entry the program changes, as data: each procedure opens one key (created when
// absent) through a registry object of its own and performs its steps there in order.

enum class RegistryOperation { WriteInteger, WriteString, DeleteValue, DeleteKey };

struct RegistryStep {
    RegistryOperation operation;
    const char* name;            // value name, or subkey name for DeleteKey
    DWORD number = 0;            // data of WriteInteger
    const char* text = nullptr;  // data of WriteString
};

enum class RegistryRoot { LocalMachine, CurrentUser };
HKEY RootKeyOf(RegistryRoot root);

struct RegistrySetting {
    const char* procedure;
    RegistryRoot root;
    const char* path;  // used exactly as stored, case and trailing backslash included
    std::span<const RegistryStep> steps;
};

// Why a setting fell short: its key, or part of a subtree it deletes, was refused, or a subtree it
// deletes is still there in part for another reason. None when it was made in full.
enum class SettingShortfall { None, Refused, NotAllChanged };

// Applies one setting. A key that cannot be opened (no rights on a machine-wide key) is skipped
// without an error and counts as refused. A refused write raises ERegistryException and leaves the
// later steps undone. Only the registry is shared: settings may be applied on any thread.
SettingShortfall ApplySetting(const RegistrySetting& setting);

// The ten settings, tweaks first, then the restore set.
std::span<const RegistrySetting> RegistryCatalogue();

// The tweaks bound to one check box of the main window.
struct OptionGroup {
    const char* checkBox;  // component name: cDefrag, cPrefetch, cBoot, cCache
    const char* caption;
    std::span<const RegistrySetting> settings;  // entries of RegistryCatalogue(), in call order
};

// In the order a run applies them: cDefrag, cPrefetch, cBoot, cCache.
inline constexpr std::size_t kOptionGroupCount = 4;
std::span<const OptionGroup> OptionGroups();
// RestoreBootDefrag, RestoreMftZone, RestorePrefetch, in call order: entries of RegistryCatalogue().
std::span<const RegistrySetting> RestoreSet();
