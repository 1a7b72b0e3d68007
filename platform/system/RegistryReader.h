#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/system/RegistryApi.h"
#include "platform/system/RegistryWalk.h"

// Reading what the registry holds, through the registry function table and its wide functions:
// names, types and data exactly as stored. Nothing here writes or creates anything.

struct TRegValue {
    std::u16string name;  // empty for the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Opens parent\path for reading. `path` may hold several levels and is resolved as the
// registry resolves it, links followed.
LSTATUS OpenPathForReading(HKEY parent, const std::u16string& path, ApiRegKey& key);
// Opens one child for reading as itself, by its whole name (a symbolic link is opened as the
// link, never what it points to): for a caller that checks a path level by level, as the copy's
// check for a link on the way to a subtree does.
LSTATUS OpenChildForReading(HKEY parent, const std::u16string& name, ApiRegKey& key);

// Opens root\path for reading one level at a time, each key as itself (OpenChildForReading):
// a symbolic link on the way is opened as the link, whose own subkeys are none, so the path then
// reads as absent (ERROR_FILE_NOT_FOUND) where the registry's own resolution would have followed it.
LSTATUS OpenPathNoFollow(HKEY root, const std::u16string& path, ApiRegKey& key);

// Whether two key or value names are one to the registry: its own comparison
// (RtlCompareUnicodeString ignoring case), not an ASCII folding. Paths compare the same way.
bool SameRegistryName(std::u16string_view a, std::u16string_view b);

// One value by name: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when absent, or the failure.
LSTATUS ReadValue(HKEY key, const std::u16string& name, TRegValue& value);

// How much of a path of keys below a root is there. `absent` is empty when the whole path is
// there, else the shortest leading part of it that is not (the topmost absent key). Fails with
// the registry's code when some level cannot be told present or absent (a refused open).
LSTATUS FindAbsentPart(HKEY root, const std::u16string& path, std::u16string& absent);

// Every value of a key a walk visits, in enumeration order, each handed to `each`; false from it
// ends the read with ERROR_CANCELLED. Fewer values than counted is a failure too: what was read
// may not be what the key holds.
LSTATUS ReadValues(TRegWalkKey& key, const std::function<bool(const TRegValue&)>& each);

// Walks parent\name for reading, by the one walk: each key before its subkeys, subkeys in
// enumeration order (the order regedit exports them in), every key opened for reading only. The
// paths handed to the visitor hold every name as the registry stores it, name's own included
// (found among parent's subkeys, whatever case it was asked for in). ERROR_SUCCESS when
// everything was read; the first failure otherwise (ERROR_FILE_NOT_FOUND when name itself is
// absent, before any visit), or what the visitor ended it with.
LSTATUS WalkRegistryTree(HKEY parent, const std::u16string& name, TRegWalkVisitor& visitor);
