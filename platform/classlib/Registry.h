#pragma once
#include <windows.h>
#include <string>
#include "platform/classlib/Exception.h"
#include "platform/system/RegistryApi.h"

// What became of a key that was to be deleted with its subtree.
enum class TKeyDeletion {
    Deleted,     // it was there and is gone
    WasAbsent,   // there was nothing to delete
    Refused,     // it, or part of its subtree, is still there: access to it was refused
    StillThere,  // it, or part of its subtree, could not be deleted for another reason
};

// The registry wrapper the procedures work through: one root key, one open key at a time, full
// access on every open. Writes are lazy: closing a key is a plain RegCloseKey, never a flush.
// A TRegistry owns its open key and closes it when destroyed.
class TRegistry {
public:
    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    // Closes the open key when the root changes; a predefined root is never closed.
    void SetRootKey(HKEY root);
    REGSAM Access() const { return access_; }
    // Always true, and kept as the class library's statement of it: a key is closed, never
    // flushed (RegFlushKey would wait for the disk on every procedure); the tests pin it.
    bool LazyWrite() const { return true; }
    // The open key, or nullptr when none is open.
    HKEY CurrentKey() const { return currentKey_.get(); }

    // A leading backslash resolves from the root key, anything else from the open key (or the
    // root when none is open). The path is passed on as it stands otherwise, trailing backslash
    // included. On success the previously open key is closed; on failure nothing changes.
    bool OpenKey(const std::string& key, bool canCreate);

    // Both raise ERegistryException naming the value when the registry refuses the write.
    void WriteInteger(const std::string& name, DWORD value);
    void WriteString(const std::string& name, const std::string& value);

    bool DeleteValue(const std::string& name);
    // Deletes the key with everything below it, deepest keys first, the highest index first at
    // every level. True when the key itself was deleted.
    //
    // The walk never leaves the subtree: names below the key are enumerated, opened and deleted
    // through the wide functions exactly as stored, each by its whole counted name relative to
    // its parent's handle (a name is never parsed for backslashes, nor cut at a zero character),
    // and every key is opened and deleted as itself, so a symbolic link is deleted and its target
    // left alone. It runs on a stack of its own, so any
    // depth the registry holds is deleted without exhausting the thread's stack.
    //
    // The class library's yes-or-no form: the tests of the walk ask it, where "gone or not" is
    // all they check; the procedures need to know why, and call DeleteKeyTree.
    bool DeleteKey(const std::string& key);
    // The same, telling a key that was not there from one that is still there, and why.
    TKeyDeletion DeleteKeyTree(const std::string& key);

private:
    void CloseKey();
    HKEY BaseKey(bool relative) const;
    void WriteData(const std::string& name, DWORD type, const BYTE* data, DWORD size);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    const REGSAM access_ = 0xF003F | RegistryView();  // KEY_ALL_ACCESS, in the native view
    ApiRegKey currentKey_;
};
