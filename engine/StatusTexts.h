#pragma once

// What the program tells of a run and of a restore: the status line, the Restore dialog's box, and
// the one line the command line prints. One place, so the window and the command line say the same.

inline constexpr const char* kStatusWait = "Status: Wait...";
inline constexpr const char* kStatusOptimizing = "Status: Optimizing...";
inline constexpr const char* kStatusOptimized = "Status: Optimized!";
inline constexpr const char* kStatusPartlyRefused = "Status: Partly optimized: access to some settings was refused.";
inline constexpr const char* kStatusPartlyNotChanged = "Status: Partly optimized: some settings could not be changed.";
inline constexpr const char* kStatusStoppedWrites = "Status: Stopped: some settings could not be written.";
inline constexpr const char* kStatusStoppedOriginals = "Status: Stopped: the original settings could not be saved.";

inline constexpr const char* kRestoredText = "Restored!";
inline constexpr const char* kNotFullyRestoredText = "Not fully restored: access to some settings was refused.";
inline constexpr const char* kNotRestoredOriginalsText = "Not restored: the original settings could not be saved.";

// What the command line's /restore-originals says of putting the saved copy back.
inline constexpr const char* kOriginalsRestoredText = "Restored: the original settings are back.";
inline constexpr const char* kOriginalsNoCopyText = "Not restored: there is no copy of the original settings.";
inline constexpr const char* kOriginalsNotACopyText =
    "Not restored: the file at the copy's name is not a whole copy of the original settings.";
inline constexpr const char* kOriginalsPartlyRefusedText = kNotFullyRestoredText;
inline constexpr const char* kOriginalsFailedText = "Not fully restored: some settings could not be put back.";
