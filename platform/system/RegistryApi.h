#pragma once
#include "platform/system/Handles.h"

// The advapi32 functions TRegistry uses, reached through one table so that tests can wrap them
// (record calls, refuse one) while every other call still reaches the real registry.
//
// The program's own keys, values and data are plain ASCII and go through the ANSI functions. A
// subtree the program deletes or saves holds names it did not make: those are enumerated, opened
// and deleted through the wide functions, exactly as the registry stores them (an ANSI name can
// come back "best-fitted", a fullwidth backslash as a real one), and opened and deleted by their
// whole counted name: the native API can make a name that holds a zero character, which a
// zero-terminated string would cut short (a leading zero leaves "", the parent itself).
struct TRegistryApi {
    decltype(&::RegCreateKeyExA) CreateKeyEx;
    decltype(&::RegOpenKeyExA) OpenKeyEx;
    decltype(&::RegSetValueExA) SetValueEx;
    decltype(&::RegDeleteValueA) DeleteValue;
    decltype(&::RegCloseKey) CloseKey;

    decltype(&::RegOpenKeyExW) OpenKeyExW;
    decltype(&::RegEnumKeyExW) EnumKeyExW;
    decltype(&::RegQueryInfoKeyW) QueryInfoKeyW;
    decltype(&::RegEnumValueW) EnumValueW;
    decltype(&::RegQueryValueExW) QueryValueExW;
    // Opens the key `name` (`length` characters, zeros included) below `parent` as itself: a
    // symbolic link is opened as the link, never what it points to.
    LSTATUS(WINAPI* OpenChildW)(HKEY parent, LPCWSTR name, DWORD length, REGSAM access, PHKEY opened);
    // Deletes the key `name` (`length` characters) below `parent` itself: when it is a symbolic
    // link, the link goes and its target stays. Like RegDeleteKeyW otherwise (a key with subkeys
    // is refused). `opened`, when not null, is that key already opened as itself with DELETE
    // access: the deletion goes through it instead of opening the key again. The caller still
    // closes it.
    LSTATUS(WINAPI* DeleteKeyW)(HKEY parent, LPCWSTR name, DWORD length, HKEY opened);

    // Putting the saved copy back: names and data exactly as saved.
    decltype(&::RegCreateKeyExW) CreateKeyExW;
    decltype(&::RegSetValueExW) SetValueExW;
    decltype(&::RegDeleteValueW) DeleteValueW;
};

// The real functions.
const TRegistryApi& RealRegistryApi();

// The table in use: the registry part of SystemCalls() (platform/system/SystemCalls.h), where
// it is defined and where tests replace it.
const TRegistryApi& RegistryApi();

// KEY_WOW64_64KEY in a 32-bit process on 64-bit Windows, 0 elsewhere: or'ed into every access
// mask, so that the program reads and changes the keys 64-bit Windows itself reads (a 32-bit
// process's HKLM\SOFTWARE is otherwise HKLM\SOFTWARE\Wow6432Node).
REGSAM RegistryView();

// A key opened through the table, closed through it too (so that a test's seam sees the close).
struct RegistryApiKeyTraits {
    static void Close(HKEY h) { RegistryApi().CloseKey(h); }
};
using ApiRegKey = UniqueHandle<HKEY, RegistryApiKeyTraits>;

// The real OpenChildW: ntdll's open with OBJ_OPENLINK, which every NT registry honours (the
// options word of RegOpenKeyExW is "reserved" in older documentation).
LSTATUS WINAPI OpenKeyNoFollow(HKEY parent, LPCWSTR name, DWORD length, REGSAM access, PHKEY opened);
// The real DeleteKeyW: deletes through a handle of the key opened as the link itself, so that no
// link is followed (RegDeleteKeyW would follow it).
LSTATUS WINAPI DeleteKeyNoFollow(HKEY parent, LPCWSTR name, DWORD length, HKEY opened);
