#pragma once
#include <windows.h>
#include <cstddef>
#include <string>
#include <vector>
#include "engine/OriginalsFile.h"
#include "platform/system/RegFileFormat.h"

// The copy of the original settings: before a run or a restore changes anything for the first
// time, every value and subtree they can change is saved, as it stands, in a registry script that
// regedit imports to bring that state back, and that undoes only what the program did:
// - each value a tweak procedure writes, with its type and data as found, or a value deletion
//   ("Name"=-) where it is absent, also where its key is absent: a key the program creates is
//   never deleted (an empty key left behind is harmless; what another program put in it is not);
// - each subkey a tweak procedure deletes, with its whole subtree, or a key deletion ([-...])
//   of that subkey alone where it is absent;
// - a subtree the file cannot hold (a name with a zero, a line break or a lone surrogate, a path
//   too long, more than the copy may hold) or that lies behind a registry link: nothing of it,
//   but a line saying it is left in place, and the run then leaves it as it is (counted as a
//   setting not changed) for as long as this copy stands.
// What to save comes from the settings catalogue, nothing else.
//
// The copy is written once and never replaced (a user who wants a fresh one deletes it), and
// whole or not at all, ending in the closing lines of engine/OriginalsFile.h, which are all a run
// reads of a copy from before. The full check, that the file holds exactly the program's own
// blocks and nothing else, is ReadOriginalSettings, which the restore makes before it writes.

enum class OriginalsCopy {
    Saved,         // written now
    AlreadyThere,  // there from before (or another instance wrote it first): left as it is
    NotACopy,      // a file of that name is there that is not a whole copy: left as it is
    Failed,        // could not be read or written; nothing was left behind
};

// Writes the copy at OriginalSettingsPath() unless a file is there already; makes the folder
// when it is absent. Only Saved and AlreadyThere mean the originals are saved.
OriginalsCopy SaveOriginalSettings();
// The same at another path.
OriginalsCopy SaveOriginalSettingsTo(const std::u16string& path);

// The copy read back whole, as the restore puts it back.
struct SavedValues {
    HKEY root;
    std::u16string path;  // below the root
    std::vector<regfile::Value> values;
};
struct SavedSubtree {
    enum class State { Absent, Saved, LeftInPlace };
    HKEY root;
    std::u16string parent;  // the key that holds it, below the root
    std::u16string name;    // as the catalogue has it
    State state = State::Absent;
    // Saved: its keys, each path below `parent` as stored, the subtree's own key first.
    std::vector<regfile::Block> keys;
};
struct SavedOriginals {
    std::vector<SavedValues> values;
    std::vector<SavedSubtree> subtrees;
};
enum class OriginalsRead { Read, NoCopy, NotACopy };
// Reads the file at `path` and checks it is a whole copy holding exactly the program's own
// blocks, in the program's own form: the keys and values of the settings catalogue and the two
// subtrees, nothing else. NotACopy for anything else (a foreign file, an extra block or value, a
// cut copy, a file above kLargestOriginalsCopy).
OriginalsRead ReadOriginalSettings(const std::u16string& path, SavedOriginals& saved);
