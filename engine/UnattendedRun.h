#pragma once
#include <string>
#include <vector>

// The window's optimization run without the window: the same option groups in the same order,
// the copy of the original settings saved first by the same rules, but each setting written once
// (the run's four half-second steps are the window's pacing, not the registry's).
enum class UnattendedRun {
    Optimized,
    PartlyRefused,     // some key, or part of a subtree to delete, was refused (no rights on HKLM)
    PartlyNotChanged,  // a subtree to delete is still there in part for another reason
    OriginalsUnsaved,  // the copy of the original settings could not be saved: nothing was written
};

// Applies the option groups named by their check boxes (cDefrag, cPrefetch, cBoot, cCache), in
// the run's order whatever the order given. A refused write raises ERegistryException, leaving
// the later procedures undone.
UnattendedRun RunUnattended(const std::vector<std::string>& checkBoxes);

// The window's status text for it.
const char* UnattendedRunText(UnattendedRun result);
