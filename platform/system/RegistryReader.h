#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>
#include "platform/system/RegistryApi.h"

// Reading what the registry holds, through the registry function table and its wide functions:
// names, types and data exactly as stored. Nothing here writes or creates anything.

struct TRegValue {
    std::u16string name;  // empty for the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Opens parent\name for reading. `path` may hold several levels and is resolved as the
// registry resolves it, links followed; `OpenChildForReading` opens one child as itself, by its
// whole name (a symbolic link is opened as the link, never what it points to).
LSTATUS OpenPathForReading(HKEY parent, const std::u16string& path, ApiRegKey& key);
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

// Visits a key and everything below it, each key before its subkeys, subkeys in enumeration
// order: the order regedit exports them in.
class TRegTreeVisitor {
public:
    virtual ~TRegTreeVisitor() = default;
    // `path` is the key's path relative to the walk's parent ("Top", "Top\\Child", ...), built
    // from the names as stored. Returning false ends the walk.
    virtual bool Key(const std::u16string& path) = 0;
    virtual bool Value(const TRegValue& value) = 0;
};

// Walks parent\name. The paths handed to the visitor hold every name as the registry stores it,
// name's own included (found among parent's subkeys, whatever case it was asked for in). Every
// key is opened relative to its parent's handle as itself, by its whole name (links are not
// followed, so the walk never leaves the subtree), on a stack of its own rather than the thread's,
// so any depth the registry holds can be walked. ERROR_SUCCESS when everything was read; the
// first failure otherwise (ERROR_FILE_NOT_FOUND when name itself is absent, before any visit);
// ERROR_CANCELLED when the visitor ended it.
LSTATUS WalkRegistryTree(HKEY parent, const std::u16string& name, TRegTreeVisitor& visitor);
