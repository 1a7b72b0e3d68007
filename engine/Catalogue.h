#pragma once
#include <windows.h>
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

// Applies one setting. A key that cannot be opened (no rights on a machine-wide key) is skipped
// without an error; the result says whether the key was reached and every subtree it deletes is
// gone. A refused write raises ERegistryException and leaves the later steps undone.
bool ApplySetting(const RegistrySetting& setting);

// Why the setting applied last fell short: its key, or part of a subtree it deletes, was refused,
// or a subtree it deletes is still there in part for another reason. None when it was made.
enum class SettingShortfall { None, Refused, NotAllChanged };
SettingShortfall LastShortfall();

// The ten settings, tweaks first, then the restore set.
std::span<const RegistrySetting> RegistryCatalogue();

// The procedures: true when their key was opened (and, for RemoveRemoteNamespaces, both
// subtrees are gone).
bool EnableBootDefrag();
bool EnablePrefetch();
bool RemoveRemoteNamespaces();
bool DisableStillImageService();
bool AllowSaveSettings();
bool DisableNetCrawling();
bool EnlargeMftZone();
bool RestoreBootDefrag();
bool RestoreMftZone();
bool RestorePrefetch();

struct Procedure {
    const char* name;
    bool (*run)();
};

// The tweaks bound to one check box of the main window.
struct OptionGroup {
    const char* checkBox;  // component name: cDefrag, cPrefetch, cBoot, cCache
    const char* caption;
    std::span<const Procedure> procedures;  // in call order
};

// In the order a run applies them: cDefrag, cPrefetch, cBoot, cCache.
std::span<const OptionGroup> OptionGroups();
// RestoreBootDefrag, RestoreMftZone, RestorePrefetch, in call order.
std::span<const Procedure> RestoreSet();
