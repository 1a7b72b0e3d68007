#pragma once
#include <windows.h>
#include <string>
#include "platform/classlib/Exception.h"
#include "platform/system/RegistryApi.h"
#include "platform/system/RegistryDeletion.h"

// The registry wrapper the procedures work through, over the registry services of
// platform/system: one root key, one open key at a time, full access on every open. Writes are
// lazy: closing a key is a plain RegCloseKey, never a flush. A TRegistry owns its open key and
// closes it when destroyed.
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
    // Deletes the key with everything below it (DeleteRegistryTree, with this object's access),
    // the key resolved as OpenKey resolves it. True when the key itself was deleted.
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
