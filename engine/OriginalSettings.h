#pragma once
#include <string>

// The copy of the original settings: before a run changes anything for the first time, every
// value and subtree a run can change is saved, as it stands, in a registry script that regedit
// imports to bring that state back:
// - each value a tweak procedure writes, with its type and data as found, or a deletion line
//   ("Name"=-) where it is absent;
// - each subkey a tweak procedure deletes, with its whole subtree, or a key deletion ([-...])
//   where it is absent;
// - a key the run would create, where it is absent (or an absent key above it), as a key
//   deletion of the topmost absent one, so that the import takes away what the run made.
// What to save comes from the settings catalogue, nothing else.
//
// The copy is written once and never replaced (a user who wants a fresh one deletes it), and
// whole or not at all. A file found at its name counts as the copy only when it is a whole one:
// a script in the copy's own form that names every key and value a run changes.

enum class OriginalsCopy {
    Saved,         // written now
    AlreadyThere,  // there from before (or another instance wrote it first): left as it is
    NotACopy,      // a file of that name is there that is not a whole copy: left as it is
    Failed,        // could not be read or written; nothing was left behind
};

// %APPDATA%\Quarvine Zelbrik\original-settings.reg, or empty when the folder is unknown.
std::u16string OriginalSettingsPath();

// Writes the copy at OriginalSettingsPath() unless a file is there already; makes the folder
// when it is absent. Only Saved and AlreadyThere mean the originals are saved.
OriginalsCopy SaveOriginalSettings();
// The same at another path.
OriginalsCopy SaveOriginalSettingsTo(const std::u16string& path);
