#pragma once

// What "Restore..." does, for the Restore dialog and the command line alike.
enum class DefaultsRestore {
    Restored,
    AccessRefused,     // some key could not be opened (no rights on HKLM): not all was written
    OriginalsUnsaved,  // the copy of the original settings could not be saved: nothing was written
};

// Saves the copy of the original settings first, by the same rules as a run; when it cannot be
// saved, changes nothing. Then RestoreBootDefrag, RestoreMftZone and RestorePrefetch, in this
// order. A refused write raises ERegistryException, leaving the later procedures undone.
DefaultsRestore RestoreDefaults();

// What the Restore dialog's box (and the command line) says of it.
const char* DefaultsRestoreText(DefaultsRestore result);
