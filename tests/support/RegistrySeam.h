#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "platform/system/RegistryApi.h"
#include "support/ReplacedCall.h"

// Wraps the registry function table for the life of the object (the registry entry of
// SystemCalls(), replaced as any other): records every call, refuses the calls a test names,
// passes the rest through to the real registry, and tracks which key handles are open. One seam
// at a time.
//
//   RegistrySeam seam;
//   seam.RefuseWrite("Enable");              // RegSetValueExA of that value fails
//   seam.RefuseOpensUnder(HKEY_LOCAL_MACHINE);  // every create/open below HKLM fails
//   ...
//   EXPECT_EQ(0, seam.OpenHandles());
//   EXPECT_THAT(seam.Opened(), ElementsAre("HKLM\\SOFTWARE\\..."));
class RegistrySeam {
public:
    // The ANSI and the wide form of a function are recorded as the same Fn (Call::wide tells
    // them apart): a trace reads the same whichever a walk uses.
    enum class Fn { CreateKeyEx, OpenKeyEx, SetValueEx, DeleteValue, DeleteKey, EnumKeyEx,
                    QueryInfoKey, CloseKey, EnumValue, QueryValue };

    struct Call {
        Fn fn = Fn::CloseKey;
        // The key the call acts on, as "HKLM\\Path\\To\\Key" (HKCU, HKLM, ... for the roots);
        // for an open, create or key deletion, the base key it starts from. "?" when unknown.
        std::string key;
        // Subkey path exactly as passed (opens, creates, key deletions), value name (writes,
        // value deletions, value queries), the name that came back (enumerations); empty
        // otherwise. Wide names are given as UTF-8.
        std::string name;
        bool wide = false;          // the call went through the wide function
        LONG result = ERROR_SUCCESS;
        bool refused = false;       // the seam failed it; the real registry never saw it
        REGSAM access = 0;          // opens and creates
        DWORD options = 0;          // creates and opens (an open by whole name as itself:
                                    // REG_OPTION_OPEN_LINK)
        DWORD index = 0;            // enumerations
        DWORD length = 0;           // enumerations: buffer length passed in
        DWORD type = 0;             // writes; successful value enumerations and queries
        std::vector<BYTE> data;     // writes; successful value enumerations and queries
        DWORD subkeys = 0, longestSubkey = 0;  // successful QueryInfoKey
        // Opens and creates: full path of the key asked for ("HKLM\\A\\B"), kept when the
        // call fails; opened is the same path, but only when the call succeeded.
        std::string target;
        std::string opened;
    };

    // Returns the error code to fail a call with, or ERROR_SUCCESS to let it through. Sees the
    // call before it is made: fn, key, name, target, access, options, index, type, data are
    // filled in.
    using Rule = std::function<LONG(const Call&)>;

    RegistrySeam();
    ~RegistrySeam();
    RegistrySeam(const RegistrySeam&) = delete;
    RegistrySeam& operator=(const RegistrySeam&) = delete;

    void Refuse(Rule rule);
    void RefuseWrite(const std::string& valueName, LONG code = ERROR_ACCESS_DENIED);
    // Creates and opens whose resulting key lies below root (HKEY_LOCAL_MACHINE, ...).
    void RefuseOpensUnder(HKEY root, LONG code = ERROR_ACCESS_DENIED);
    // Opens (RegOpenKeyExA or W) of the subkey whose passed name is name.
    void RefuseOpenOf(const std::string& name, LONG code = ERROR_ACCESS_DENIED);
    // RegQueryInfoKeyW on the key whose full path ends with pathSuffix ("" for every key).
    void RefuseQueryInfo(const std::string& pathSuffix = "", LONG code = ERROR_ACCESS_DENIED);
    // RegEnumKeyExW of that index on the key whose full path ends with pathSuffix.
    void RefuseEnum(const std::string& pathSuffix, DWORD index, LONG code = ERROR_ACCESS_DENIED);
    // The one call that will stand at Calls()[position] (counted since the last ClearLog),
    // whatever it is: for refusing every call of a recorded sequence in turn.
    void RefuseCallAt(size_t position, LONG code = ERROR_ACCESS_DENIED);
    void ClearRules();

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(Fn fn) const;
    // Paths of the keys that creates and opens yielded, in call order (successful ones only).
    std::vector<std::string> Opened() const;
    // Every key a procedure asked for (the creates; opens only serve subtree deletion), in call
    // order, whether granted or refused: "HKLM\\SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction".
    std::vector<std::string> ProcedureOpens() const;
    // The calls as short lines ("CreateKeyEx HKLM SOFTWARE\\X", "SetValueEx HKLM\\X Enable"),
    // for readable sequence assertions and failure messages.
    std::vector<std::string> Trace() const;
    void ClearLog() { calls_.clear(); }

    // Handles opened through the seam and not closed yet.
    int OpenHandles() const { return int(handles_.size()); }
    // RegCloseKey calls on handles the seam never handed out (double closes, stray handles).
    int StrayCloses() const { return strayCloses_; }
    // Closes, through the real registry, the handles still open (left by a refused RegCloseKey)
    // and forgets them; returns how many there were.
    int CloseLeftHandles();

    // "HKLM", "HKCU", ... or the path of a handle opened through the seam.
    std::string PathOf(HKEY key) const;
    static const char* Name(Fn fn);

private:
    struct Handle {
        HKEY key;
        std::string path;
    };
    static RegistrySeam* active_;
    // This seam is the one the wrappers report to from before its table is in use until the
    // table is put back.
    struct Activation {
        explicit Activation(RegistrySeam* seam);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;
    };
    static TRegistryApi Wrappers();
    static LSTATUS WINAPI CreateKeyEx(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM,
                                      LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
    static LSTATUS WINAPI OpenKeyEx(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
    static LSTATUS WINAPI SetValueEx(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
    static LSTATUS WINAPI DeleteValue(HKEY, LPCSTR);
    static LSTATUS WINAPI CloseKey(HKEY);
    static LSTATUS WINAPI OpenKeyExW(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    static LSTATUS WINAPI EnumKeyExW(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD,
                                     LPFILETIME);
    static LSTATUS WINAPI QueryInfoKeyW(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                        LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPFILETIME);
    static LSTATUS WINAPI EnumValueW(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE,
                                     LPDWORD);
    static LSTATUS WINAPI QueryValueExW(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    static LSTATUS WINAPI OpenChildW(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    static LSTATUS WINAPI DeleteKeyW(HKEY, LPCWSTR, DWORD, HKEY);
    static LSTATUS WINAPI CreateKeyExW(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                       LPDWORD);
    static LSTATUS WINAPI SetValueExW(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    static LSTATUS WINAPI DeleteValueW(HKEY, LPCWSTR);

    // The shared part of the thunks that open or create a key: `pass` makes the real call.
    template <class Pass>
    static LSTATUS OpenThrough(Call c, bool wide, REGSAM sam, DWORD options, PHKEY result, Pass pass);

    LONG Verdict(const Call& call) const;
    bool Allowed(Call& call) const;
    Call& Record(Call call);
    void Opened(HKEY key, Call& call);

    std::vector<Rule> rules_;
    std::vector<Call> calls_;
    std::vector<Handle> handles_;
    int strayCloses_ = 0;
    // Last, so that the table points at the seam only while everything above is there.
    Activation activation_;
    ReplacedCall<&TSystemCalls::registry> replaced_;
    // The table the seam stands in for, which the calls it lets through reach.
    const TRegistryApi& saved_ = replaced_.Saved();
};

// Reads and resets registry state directly (not through the seam), for setting up and checking.
// Every key is opened in the native view (the one 64-bit Windows itself reads), also from a 32-bit
// process on 64-bit Windows.
namespace regtest {
// KEY_WOW64_64KEY when this is a 32-bit process on 64-bit Windows (asked of IsWow64Process), else 0.
REGSAM NativeView();
// Deletes the key and its subtree; fine when absent.
void DeleteTree(HKEY root, const std::string& path);
void CreateKey(HKEY root, const std::string& path);
bool KeyExists(HKEY root, const std::string& path);
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const Value&) const = default;
};
std::vector<BYTE> Dword(DWORD v);
std::vector<BYTE> Sz(const std::string& s);  // with its zero byte
// Absent values come back with type REG_NONE and no data.
Value ReadValue(HKEY root, const std::string& path, const std::string& name);
bool ValueExists(HKEY root, const std::string& path, const std::string& name);
void WriteValue(HKEY root, const std::string& path, const std::string& name, const Value& v);
// Every value and subkey below the key, in a comparable form ("" when absent).
std::string Snapshot(HKEY root, const std::string& path);
// Subkey names of a key, in enumeration order.
std::vector<std::string> Subkeys(HKEY root, const std::string& path);
// Every key below path, as paths relative to it ("A", "A\\B", ...), sorted.
std::vector<std::string> KeyTree(HKEY root, const std::string& path);
// Deletes one value; fine when absent.
void DeleteValue(HKEY root, const std::string& path, const std::string& name);

// Puts one value back as it was when made (absent included) when it goes, on every path out of
// a test, failed assertions included: for settings of the prefix that a case changes.
class SavedValue {
public:
    SavedValue(HKEY root, std::string path, std::string name);
    ~SavedValue();
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    HKEY root_;
    std::string path_, name_;
    Value saved_;
};
}  // namespace regtest
