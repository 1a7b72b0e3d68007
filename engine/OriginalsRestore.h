#pragma once
#include <string>

// Putting the saved copy of the original settings back from inside the program, without regedit.
enum class OriginalsRestore {
    Restored,       // every saved value and subtree is back, read back and compared
    NoCopy,         // there is no copy to put back
    NotACopy,       // the file at the copy's name is not a whole copy of the program's own: nothing written
    AccessRefused,  // some keys could not be opened for writing (no rights on HKLM): the rest is back
    Failed,         // a write failed, or what reads back differs from the copy
};

// The copy at OriginalSettingsPath().
OriginalsRestore RestoreOriginalSettings();
OriginalsRestore RestoreOriginalSettingsFrom(const std::u16string& path);
