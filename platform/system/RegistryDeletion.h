#pragma once
#include <windows.h>
#include <string>
#include "platform/system/RegistryApi.h"

// Deleting a key with everything below it, by the one walk (RegistryWalk.h).

// What became of a key that was to be deleted with its subtree.
enum class TKeyDeletion {
    Deleted,     // it was there and is gone
    WasAbsent,   // there was nothing to delete
    Refused,     // it, or part of its subtree, is still there: access to it was refused
    StillThere,  // it, or part of its subtree, could not be deleted for another reason
};

// Deletes parent\name with its subtree, deepest keys first, the highest index first at every
// level, every key opened with `access` (the view is the caller's to add) and deleted as itself:
// a symbolic link goes and its target stays. A key whose name cannot be read or that cannot be
// opened stays, and so do the keys above it; the rest of the subtree still goes. `name` is passed
// whole as the first key's counted name; an empty one is no key and nothing is asked.
TKeyDeletion DeleteRegistryTree(HKEY parent, const std::u16string& name, REGSAM access,
                                const TRegistryApi& api = RegistryApi());
