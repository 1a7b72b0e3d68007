#pragma once
#include <windows.h>
#include <cstddef>
#include <string>
#include "platform/system/RegistryApi.h"

// The one walk over a key and everything below it, and the one visitor interface it hands keys
// to: under the subtree deletion (RegistryDeletion.h), the reads of the copy of the originals
// (RegistryReader.h) and the tests' own registry helpers. Every key is opened relative to its
// parent's handle, as itself and by its whole counted name (a name is never parsed for
// backslashes nor cut at a zero; a symbolic link is opened as the link), so the walk only ever
// goes down and never leaves the subtree. It keeps its own stack rather than the thread's, so any
// depth the registry holds can be walked.
//
// Why not RegDeleteTreeW or SHDeleteKeyW: both follow a symbolic link met inside the subtree
// (and so delete below its target), both take zero-terminated names (a key whose name holds a
// zero character cannot be named, and its name cut short names its parent or a sibling), and the
// copy of the originals must be read by the same walk as the deletion, so that it holds exactly
// the keys that are deleted.

// The name of key's subkey at `index`, whole (zeros included). `longest` is the longest name the
// key was measured to hold. A name that grew since (ERROR_MORE_DATA) has the key measured again
// and `longest` grown, by at least 256 characters when the measure lags behind; after 16 tries
// the name counts as unreadable and ERROR_MORE_DATA comes back, so a name that keeps growing
// cannot hold a walk forever.
LSTATUS EnumSubkey(HKEY key, DWORD index, DWORD& longest, std::u16string& name,
                   const TRegistryApi& api = RegistryApi());

// What a key holds, as far as walking it needs to know.
struct TRegKeyInfo {
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
};
// RegQueryInfoKeyW of those counts.
LSTATUS QueryKeyInfo(HKEY key, TRegKeyInfo& info, const TRegistryApi& api = RegistryApi());

// One key of a walk, as its visitor sees it.
struct TRegWalkKey {
    HKEY parent = nullptr;  // the handle it was opened from
    std::u16string name;    // its name below parent, as stored
    std::size_t depth = 0;  // 0 for the key the walk started at
    // Open while it and its subkeys are visited, closed by the walk through the table it was
    // opened with; null when the open failed.
    HKEY key = nullptr;
    LSTATUS openResult = ERROR_SUCCESS;
    TRegKeyInfo info;       // as measured when it was opened (all zero when it could not be)
};

// The order a walk visits keys in.
enum class TRegWalkOrder {
    // Each key before its subkeys, subkeys in enumeration order (the order regedit exports in).
    KeysFirst,
    // Each key after its subkeys, subkeys from the highest index down: a visit that deletes its
    // key leaves the indices still to come where they were.
    SubkeysFirst,
};

class TRegWalkVisitor {
public:
    virtual ~TRegWalkVisitor() = default;
    // The key, once opened and measured (or not: see Failed). ERROR_SUCCESS, or why the visit
    // failed: for the walk's first key that is the walk's result, for any other a failure below
    // the key above it. A key whose visit failed before its subkeys is not walked into.
    // `path` is the key's path from the walk's parent ("Top", "Top\\Child", ...), from the names as
    // stored.
    virtual LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) = 0;
    // Something in the key failed with `rc`: its open, its measure, the name of one of its
    // subkeys (that subkey is passed over), or the visit of one of its subkeys. True goes on;
    // false ends the walk with rc. A key that could not be opened or measured is still
    // visited, without its subkeys. Unless told otherwise, any failure ends the walk: a read
    // that missed a key would not be what the registry holds.
    virtual bool Failed(TRegWalkKey& key, LSTATUS rc);
};

// Walks parent\name, opening each key with `access` (the view is the caller's to add) through
// `api`. `name` is passed whole as the first key's counted name. ERROR_SUCCESS, the failure a
// visitor ended the walk with, or what the first key's visit returned.
LSTATUS WalkRegistry(HKEY parent, const std::u16string& name, REGSAM access, TRegWalkOrder order,
                     TRegWalkVisitor& visitor, const TRegistryApi& api = RegistryApi());
