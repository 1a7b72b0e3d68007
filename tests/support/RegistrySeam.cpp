#include "support/RegistrySeam.h"

#include "platform/system/Handles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <stdexcept>

// The thunks are plain functions without an object argument, so they reach the seam through this
// pointer. It is non-null exactly while a seam is installed.
RegistrySeam* RegistrySeam::active_ = nullptr;

namespace {

// Compares from the back with reverse iterators. The size check comes first because std::equal
// would otherwise run past the front of s. An empty suffix matches any string.
bool EndsWithNoCase(const std::string& s, const std::string& suffix)
{
    if (suffix.size() > s.size()) return false;
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F must pass
    // through unsigned char.
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    if (prefix.size() > s.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Builds the path a call will reach: Join("HKCU", "\\Software\\App\\") gives "HKCU\Software\App".
// An empty subkey names the base key itself, so the base comes back without a trailing backslash.
std::string Join(const std::string& base, std::string s)
{
    // One leading backslash is dropped, but any number of trailing ones.
    if (!s.empty() && s[0] == '\\') s.erase(0, 1);
    while (!s.empty() && s.back() == '\\') s.pop_back();
    // Below an unknown key the full path is unknown too, so "?" stays "?" and is not extended into
    // something that looks like a path.
    if (base == "?") return base;
    return s.empty() ? base : base + "\\" + s;
}

// Returns null for a handle that is not one of these predefined roots. PathOf takes that as the
// sign to search the live handles instead.
const char* RootName(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT) return "HKCR";
    if (key == HKEY_CURRENT_USER) return "HKCU";
    if (key == HKEY_LOCAL_MACHINE) return "HKLM";
    if (key == HKEY_USERS) return "HKU";
    if (key == HKEY_CURRENT_CONFIG) return "HKCC";
    return nullptr;
}

// Fills in what the thunks have in common. Access, target, index and the like are added by each
// thunk before it asks the rules.
RegistrySeam::Call Begin(RegistrySeam::Fn fn, std::string key, std::string name)
{
    RegistrySeam::Call c;
    c.fn = fn;
    c.key = std::move(key);
    c.name = std::move(name);
    return c;
}

// A step of an enumeration: which entry, and the room given for its name.
RegistrySeam::Call BeginEnum(const RegistrySeam& s, RegistrySeam::Fn fn, HKEY key, DWORD index, LPDWORD length)
{
    RegistrySeam::Call c = Begin(fn, s.PathOf(key), "");
    c.wide = true;
    c.index = index;
    c.length = length ? *length : 0;
    return c;
}

}  // namespace

RegistrySeam::Activation::Activation(RegistrySeam* seam)
{
    if (active_) throw std::logic_error("one RegistrySeam at a time");
    active_ = seam;
}

RegistrySeam::Activation::~Activation() { active_ = nullptr; }

// The table in use with the seam's own function in every entry it records: an entry it does not
// know still reaches what it reached.
TRegistryApi RegistrySeam::Wrappers()
{
    TRegistryApi api = RegistryApi();
    api.CreateKeyEx = &CreateKeyEx;
    api.OpenKeyEx = &OpenKeyEx;
    api.SetValueEx = &SetValueEx;
    api.DeleteValue = &DeleteValue;
    api.CloseKey = &CloseKey;
    api.OpenKeyExW = &OpenKeyExW;
    api.EnumKeyExW = &EnumKeyExW;
    api.QueryInfoKeyW = &QueryInfoKeyW;
    api.EnumValueW = &EnumValueW;
    api.QueryValueExW = &QueryValueExW;
    api.OpenChildW = &OpenChildW;
    api.DeleteKeyW = &DeleteKeyW;
    api.CreateKeyExW = &CreateKeyExW;
    api.SetValueExW = &SetValueExW;
    api.DeleteValueW = &DeleteValueW;
    return api;
}

RegistrySeam::RegistrySeam() : activation_(this), replaced_(Wrappers()) {}

RegistrySeam::~RegistrySeam() = default;

// Rules are asked in the order they were added, and the first non-zero code decides.
void RegistrySeam::Refuse(Rule rule) { rules_.push_back(std::move(rule)); }

// The value name must match exactly, including case, and the key is not looked at, so the refusal
// holds for that name under any key.
void RegistrySeam::RefuseWrite(const std::string& valueName, LONG code)
{
    Refuse([valueName, code](const Call& c) {
        return c.fn == Fn::SetValueEx && c.name == valueName ? code : ERROR_SUCCESS;
    });
}

// Covers creates as well as opens, narrow or wide, since they share these two kinds. A root
// without a short name becomes "?", which matches opens below keys whose path is unknown.
void RegistrySeam::RefuseOpensUnder(HKEY root, LONG code)
{
    const std::string prefix = RootName(root) ? RootName(root) : "?";
    Refuse([prefix, code](const Call& c) {
        // The LONG casts give the return statements one type, which a lambda without a declared
        // return type requires.
        if (c.fn != Fn::CreateKeyEx && c.fn != Fn::OpenKeyEx) return LONG(ERROR_SUCCESS);
        // The root itself is compared whole and anything deeper with the backslash added, so
        // "HKCU" and "HKCU\Software" match but a longer first component would not.
        const bool under = c.target == prefix || StartsWithNoCase(c.target, prefix + "\\");
        return under ? code : LONG(ERROR_SUCCESS);
    });
}

// Compares the subkey argument as the caller passed it, not the joined path. For a base of
// HKCU\Software and a subkey "App", the name to give is "App". Creates are not affected.
void RegistrySeam::RefuseOpenOf(const std::string& name, LONG code)
{
    Refuse([name, code](const Call& c) {
        return c.fn == Fn::OpenKeyEx && c.name == name ? code : ERROR_SUCCESS;
    });
}

// The suffix is compared as text, not by path component: "App" also matches a key called "MyApp",
// while "\App" does not.
void RegistrySeam::RefuseQueryInfo(const std::string& pathSuffix, LONG code)
{
    Refuse([pathSuffix, code](const Call& c) {
        return c.fn == Fn::QueryInfoKey && EndsWithNoCase(c.key, pathSuffix) ? code
                                                                             : ERROR_SUCCESS;
    });
}

// Fails a single step of an enumeration. With index 2, the calls for 0 and 1 still go through,
// which lets a test break a loop midway.
void RegistrySeam::RefuseEnum(const std::string& pathSuffix, DWORD index, LONG code)
{
    Refuse([pathSuffix, index, code](const Call& c) {
        return c.fn == Fn::EnumKeyEx && c.index == index && EndsWithNoCase(c.key, pathSuffix)
                   ? code
                   : ERROR_SUCCESS;
    });
}

void RegistrySeam::RefuseCallAt(size_t position, LONG code)
{
    // Rules see a call before it is recorded, so the log's size is the call's position.
    Refuse([this, position, code](const Call&) {
        // Positions count from 0 and refused calls are logged too, so they take up a position.
        // With five calls in the log, position 5 refuses the next one.
        return calls_.size() == position ? code : LONG(ERROR_SUCCESS);
    });
}

// The log and the live handles are kept; from here on calls simply go through.
void RegistrySeam::ClearRules() { rules_.clear(); }

// Closes through the saved table, not the thunk, so the clean-up adds nothing to the log and
// cannot be refused. The returned count is the number of handles the code under test left open.
int RegistrySeam::CloseLeftHandles()
{
    const int n = int(handles_.size());
    for (const Handle& h : handles_) saved_.CloseKey(h.key);
    handles_.clear();
    return n;
}

std::vector<RegistrySeam::Call> RegistrySeam::CallsOf(Fn fn) const
{
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.fn == fn) out.push_back(c);
    return out;
}

// Lists the paths of successful creates and opens in call order. A path appears again for each
// time it was opened.
std::vector<std::string> RegistrySeam::Opened() const
{
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if ((c.fn == Fn::CreateKeyEx || c.fn == Fn::OpenKeyEx) && c.result == ERROR_SUCCESS)
            out.push_back(c.opened);
    return out;
}

// Lists what the creates aimed at, whether they succeeded, failed or were refused, so it uses
// target; opened is filled in only on success.
std::vector<std::string> RegistrySeam::ProcedureOpens() const
{
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (c.fn == Fn::CreateKeyEx) out.push_back(c.target);
    return out;
}

// There is no default label, so a compiler that checks switches can point out an enumerator that
// was added without a name.
const char* RegistrySeam::Name(Fn fn)
{
    switch (fn) {
    case Fn::CreateKeyEx: return "CreateKeyEx";
    case Fn::OpenKeyEx: return "OpenKeyEx";
    case Fn::SetValueEx: return "SetValueEx";
    case Fn::DeleteValue: return "DeleteValue";
    case Fn::DeleteKey: return "DeleteKey";
    case Fn::EnumKeyEx: return "EnumKeyEx";
    case Fn::QueryInfoKey: return "QueryInfoKey";
    case Fn::CloseKey: return "CloseKey";
    case Fn::EnumValue: return "EnumValue";
    case Fn::QueryValue: return "QueryValue";
    }
    return "?";
}

// Gives one line per call, for comparing whole sequences, such as "EnumKeyEx HKCU\Software #0 App"
// or "OpenKeyEx HKCU Software -> refused". Wide and narrow calls read the same.
std::vector<std::string> RegistrySeam::Trace() const
{
    std::vector<std::string> out;
    for (const Call& c : calls_) {
        std::string line = std::string(Name(c.fn)) + " " + c.key;
        if (c.fn == Fn::EnumKeyEx) line += " #" + std::to_string(c.index);
        if (!c.name.empty()) line += " " + c.name;
        // Separates an error made by a rule from one that the real call returned.
        if (c.result != ERROR_SUCCESS) line += c.refused ? " -> refused" : " -> failed";
        out.push_back(line);
    }
    return out;
}

// Looks at the predefined roots first, then at handles opened through the seam and not yet closed.
// A handle obtained any other way gives "?".
std::string RegistrySeam::PathOf(HKEY key) const
{
    if (const char* root = RootName(key)) return root;
    for (const Handle& h : handles_)
        if (h.key == key) return h.path;
    return "?";
}

// A refused call is marked with its code and goes no further.
bool RegistrySeam::Allowed(Call& call) const
{
    if (LONG code = Verdict(call)) {
        call.result = code;
        call.refused = true;
        return false;
    }
    return true;
}

// Stops at the first rule that objects, so later rules do not see that call.
LONG RegistrySeam::Verdict(const Call& call) const
{
    for (const Rule& rule : rules_)
        if (LONG code = rule(call); code != ERROR_SUCCESS) return code;
    return ERROR_SUCCESS;
}

// The reference points into the log and is good only until the next call is recorded; the thunks
// read the result from it at once.
RegistrySeam::Call& RegistrySeam::Record(Call call)
{
    calls_.push_back(std::move(call));
    return calls_.back();
}

// Call only after a successful open, when the output handle is valid, and before the record is
// moved into the log.
void RegistrySeam::Opened(HKEY key, Call& call)
{
    call.opened = call.target;
    handles_.push_back({key, call.opened});
}

// Each thunk fills in what it knows, asks the rules, then either fails the call untouched
// (outputs left as the caller initialised them) or passes it on to the saved table.

// An open or create names the key it reaches, and a key it gives is tracked until closed.
template <class Pass>
LSTATUS RegistrySeam::OpenThrough(Call c, bool wide, REGSAM sam, DWORD options, PHKEY result, Pass pass)
{
    RegistrySeam& s = *active_;
    c.wide = wide;
    c.access = sam;
    c.options = options;
    c.target = Join(c.key, c.name);
    if (s.Allowed(c)) {
        c.result = pass();
        if (c.result == ERROR_SUCCESS) s.Opened(*result, c);
    }
    s.Record(std::move(c));
    return s.calls_.back().result;
}

LSTATUS WINAPI RegistrySeam::CreateKeyEx(HKEY base, LPCSTR sub, DWORD reserved, LPSTR cls,
                                         DWORD options, REGSAM sam, LPSECURITY_ATTRIBUTES sa,
                                         PHKEY result, LPDWORD disposition)
{
    RegistrySeam& s = *active_;
    return OpenThrough(Begin(Fn::CreateKeyEx, s.PathOf(base), sub ? sub : ""), false, sam, options, result, [&] {
        return s.saved_.CreateKeyEx(base, sub, reserved, cls, options, sam, sa, result, disposition);
    });
}

LSTATUS WINAPI RegistrySeam::OpenKeyEx(HKEY base, LPCSTR sub, DWORD options, REGSAM sam,
                                       PHKEY result)
{
    RegistrySeam& s = *active_;
    return OpenThrough(Begin(Fn::OpenKeyEx, s.PathOf(base), sub ? sub : ""), false, sam, options, result,
                       [&] { return s.saved_.OpenKeyEx(base, sub, options, sam, result); });
}

LSTATUS WINAPI RegistrySeam::SetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                        const BYTE* data, DWORD size)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::SetValueEx, s.PathOf(key), name ? name : "");
    c.type = type;
    // Copied before the rules are asked, so a refused write still shows in the log what it would
    // have stored.
    if (data) c.data.assign(data, data + size);
    if (s.Allowed(c)) {
        c.result = s.saved_.SetValueEx(key, name, reserved, type, data, size);
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::DeleteValue(HKEY key, LPCSTR name)
{
    RegistrySeam& s = *active_;
    // A null name means the key's default value and is logged as an empty name.
    Call c = Begin(Fn::DeleteValue, s.PathOf(key), name ? name : "");
    if (s.Allowed(c)) {
        c.result = s.saved_.DeleteValue(key, name);
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::CloseKey(HKEY key)
{
    RegistrySeam& s = *active_;
    // The path has to be looked up before the handle leaves the live list below; afterwards it
    // would read "?".
    Call c = Begin(Fn::CloseKey, s.PathOf(key), "");
    // A refused close leaves the handle on the list, so it still counts as open and
    // CloseLeftHandles will close it.
    if (s.Allowed(c)) {
        auto it = std::find_if(s.handles_.begin(), s.handles_.end(),
                               [key](const Handle& h) { return h.key == key; });
        // The entry must go because Windows can give the same handle value to a later open, and
        // PathOf would then find the old path. A handle that is not on the list is counted as a
        // stray close but is still passed on.
        if (it != s.handles_.end())
            s.handles_.erase(it);
        else
            ++s.strayCloses_;
        c.result = s.saved_.CloseKey(key);
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::OpenKeyExW(HKEY base, LPCWSTR sub, DWORD options, REGSAM sam,
                                        PHKEY result)
{
    RegistrySeam& s = *active_;
    return OpenThrough(Begin(Fn::OpenKeyEx, s.PathOf(base), Narrow(sub)), true, sam, options, result,
                       [&] { return s.saved_.OpenKeyExW(base, sub, options, sam, result); });
}

// An open of one child by its whole counted name reads in a trace as the wide open it stands for.
LSTATUS WINAPI RegistrySeam::OpenChildW(HKEY base, LPCWSTR sub, DWORD length, REGSAM sam, PHKEY result)
{
    RegistrySeam& s = *active_;
    const std::string name = sub && length ? Narrow(sub, int(length)) : std::string();
    return OpenThrough(Begin(Fn::OpenKeyEx, s.PathOf(base), name), true, sam, REG_OPTION_OPEN_LINK, result,
                       [&] { return s.saved_.OpenChildW(base, sub, length, sam, result); });
}

// The already opened handle is passed on but not logged, and the live list is left alone: deleting
// a key does not close handles to it.
LSTATUS WINAPI RegistrySeam::DeleteKeyW(HKEY base, LPCWSTR sub, DWORD length, HKEY opened)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::DeleteKey, s.PathOf(base), sub && length ? Narrow(sub, int(length)) : std::string());
    c.wide = true;
    if (s.Allowed(c)) c.result = s.saved_.DeleteKeyW(base, sub, length, opened);
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::CreateKeyExW(HKEY base, LPCWSTR sub, DWORD reserved, LPWSTR cls, DWORD options,
                                          REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition)
{
    RegistrySeam& s = *active_;
    return OpenThrough(Begin(Fn::CreateKeyEx, s.PathOf(base), sub ? Narrow(sub) : std::string()), true, sam, options,
                       result, [&] {
                           return s.saved_.CreateKeyExW(base, sub, reserved, cls, options, sam, sa, result, disposition);
                       });
}

LSTATUS WINAPI RegistrySeam::SetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                         DWORD size)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::SetValueEx, s.PathOf(key), name ? Narrow(name) : std::string());
    c.wide = true;
    c.type = type;
    if (data) c.data.assign(data, data + size);
    if (s.Allowed(c)) c.result = s.saved_.SetValueExW(key, name, reserved, type, data, size);
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::DeleteValueW(HKEY key, LPCWSTR name)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::DeleteValue, s.PathOf(key), name ? Narrow(name) : std::string());
    c.wide = true;
    if (s.Allowed(c)) c.result = s.saved_.DeleteValueW(key, name);
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::EnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD length,
                                        LPDWORD reserved, LPWSTR cls, LPDWORD clsLength,
                                        LPFILETIME time)
{
    RegistrySeam& s = *active_;
    Call c = BeginEnum(s, Fn::EnumKeyEx, key, index, length);
    if (s.Allowed(c)) {
        c.result = s.saved_.EnumKeyExW(key, index, name, length, reserved, cls, clsLength, time);
        if (c.result == ERROR_SUCCESS && name && length) c.name = Narrow(name, int(*length));
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::QueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsLength,
                                           LPDWORD reserved, LPDWORD subkeys, LPDWORD maxSubkey,
                                           LPDWORD maxClass, LPDWORD values, LPDWORD maxValueName,
                                           LPDWORD maxValueData, LPDWORD securityDescriptor,
                                           LPFILETIME lastWrite)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::QueryInfoKey, s.PathOf(key), "");
    c.wide = true;
    if (s.Allowed(c)) {
        c.result = s.saved_.QueryInfoKeyW(key, cls, clsLength, reserved, subkeys, maxSubkey,
                                          maxClass, values, maxValueName, maxValueData,
                                          securityDescriptor, lastWrite);
        // The outputs are read only after success; a failed call may leave them unset. A count the
        // caller did not ask for is logged as 0.
        if (c.result == ERROR_SUCCESS) {
            c.subkeys = subkeys ? *subkeys : 0;
            c.longestSubkey = maxSubkey ? *maxSubkey : 0;
        }
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::EnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD length,
                                        LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD size)
{
    RegistrySeam& s = *active_;
    Call c = BeginEnum(s, Fn::EnumValue, key, index, length);
    if (s.Allowed(c)) {
        c.result = s.saved_.EnumValueW(key, index, name, length, reserved, type, data, size);
        if (c.result == ERROR_SUCCESS) {
            if (name && length) c.name = Narrow(name, int(*length));
            if (type) c.type = *type;
            if (data && size) c.data.assign(data, data + *size);
        }
    }
    return s.Record(std::move(c)).result;
}

LSTATUS WINAPI RegistrySeam::QueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved,
                                           LPDWORD type, LPBYTE data, LPDWORD size)
{
    RegistrySeam& s = *active_;
    Call c = Begin(Fn::QueryValue, s.PathOf(key), Narrow(name));
    c.wide = true;
    if (s.Allowed(c)) {
        c.result = s.saved_.QueryValueExW(key, name, reserved, type, data, size);
        // A buffer that is too small makes the call fail while *size holds the larger size needed.
        // Copying only on success avoids reading past the buffer. A query for the size alone
        // passes null data and logs none.
        if (c.result == ERROR_SUCCESS) {
            if (type) c.type = *type;
            if (data && size) c.data.assign(data, data + *size);
        }
    }
    return s.Record(std::move(c)).result;
}

namespace regtest {

// Gives the flag that makes a 32-bit program on 64-bit Windows see the 64-bit registry, and 0
// elsewhere. The helpers add it wherever they open a key, so they agree on the view whatever the
// test program's bitness.
REGSAM NativeView()
{
    using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Worked out on the first call and kept, since the answer cannot change while the process
    // runs.
    static const REGSAM view = [] {
        const auto isWow64 = reinterpret_cast<IsWow64Function>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
        BOOL wow64 = FALSE;
        // A missing function, a failed call and a process that is not under WOW64 all give 0.
        return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64 ? REGSAM(KEY_WOW64_64KEY) : REGSAM(0);
    }();
    return view;
}

namespace {
// Closes the key on leaving the scope, including by exception. h is handed to the open call as its
// output and stays null if that fails.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h) ::RegCloseKey(h);
    }
};
}  // namespace

void DeleteTree(HKEY root, const std::string& path)
{
    // In the native view: RegDeleteTree has no view of its own, so it works through a key opened in it.
    Key k;
    LONG rc = ::RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | NativeView(), &k.h);
    // With a null subkey this empties the key of values and subkeys but leaves the key itself,
    // which the next line removes.
    if (rc == ERROR_SUCCESS) rc = ::RegDeleteTreeA(k.h, nullptr);
    if (rc == ERROR_SUCCESS) rc = ::RegDeleteKeyExA(root, path.c_str(), NativeView(), 0);
    // A key that was not there counts as deleted, so a test can call this before its first run as
    // well as after.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        throw std::runtime_error("cannot delete " + path + ": " + std::to_string(int(rc)));
}

// Succeeds on an existing key too, leaving its content alone, and creates missing parents on the
// way.
void CreateKey(HKEY root, const std::string& path)
{
    Key k;
    if (::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | NativeView(), nullptr, &k.h,
                          nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + path);
}

// Any failure to open reads as absent, a denied access included.
bool KeyExists(HKEY root, const std::string& path)
{
    Key k;
    return ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | NativeView(), &k.h) == ERROR_SUCCESS;
}

// Lays the number out as REG_DWORD stores it, low byte first: 0x12345678 becomes 78 56 34 12.
std::vector<BYTE> Dword(DWORD v)
{
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

// The terminating null is part of REG_SZ data, so "ab" becomes the three bytes 61 62 00.
std::vector<BYTE> Sz(const std::string& s)
{
    std::vector<BYTE> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

// Asks for the size first and then for the data. A missing key or value gives a default Value, not
// an exception, and SavedValue builds on that.
Value ReadValue(HKEY root, const std::string& path, const std::string& name)
{
    Value v;
    Key k;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | NativeView(), &k.h) != ERROR_SUCCESS) return v;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(k.h, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return v;
    v.data.resize(size);
    // v already has its buffer by now, so a failure must return a fresh Value; v would pass for a
    // value full of zeros.
    if (::RegQueryValueExA(k.h, name.c_str(), nullptr, &type, v.data.data(), &size) !=
        ERROR_SUCCESS)
        return Value{};
    // The second query reports the size it really wrote, and the data is cut to that.
    v.data.resize(size);
    v.type = type;
    return v;
}

bool ValueExists(HKEY root, const std::string& path, const std::string& name)
{
    Key k;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | NativeView(), &k.h) != ERROR_SUCCESS) return false;
    // With no type, data or size requested, success says just that the value is there.
    return ::RegQueryValueExA(k.h, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// Creates the key if needed. The write is tried only once the key is open, and either failure
// throws.
void WriteValue(HKEY root, const std::string& path, const std::string& name, const Value& v)
{
    Key k;
    if (::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | NativeView(), nullptr, &k.h,
                          nullptr) != ERROR_SUCCESS ||
        ::RegSetValueExA(k.h, name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size())) !=
            ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + path + "\\" + name);
}

// Opens without creating, so a missing key stays missing. Missing keys and values are passed over
// silently.
void DeleteValue(HKEY root, const std::string& path, const std::string& name)
{
    Key k;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE | NativeView(), &k.h) == ERROR_SUCCESS)
        ::RegDeleteValueA(k.h, name.c_str());
}

// saved_ is read through the members because the parameters have been moved from. This needs
// root_, path_ and name_ to be declared before saved_, as members are initialised in declaration
// order.
SavedValue::SavedValue(HKEY root, std::string path, std::string name)
    : root_(root), path_(std::move(path)), name_(std::move(name)), saved_(ReadValue(root_, path_, name_))
{
}

// WriteValue can throw, and an exception leaving a destructor ends the program, so a failed
// restore is reported on stderr.
SavedValue::~SavedValue()
{
    try {
        // No type and no data is how ReadValue reports a value that did not exist, so putting it
        // back means deleting whatever the test wrote.
        if (saved_.type == REG_NONE && saved_.data.empty()) DeleteValue(root_, path_, name_);
        else WriteValue(root_, path_, name_, saved_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not put back %s\\%s: %s\n", path_.c_str(), name_.c_str(), e.what());
    }
}

std::vector<std::string> Subkeys(HKEY root, const std::string& path)
{
    std::vector<std::string> out;
    Key k;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | NativeView(), &k.h) != ERROR_SUCCESS) return out;
    // Room for a key name of 255 characters, the registry's limit, and its null.
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because the call replaces the capacity with the length of the name
        // it found.
        DWORD len = sizeof name;
        if (::RegEnumKeyExA(k.h, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        out.emplace_back(name, len);
    }
    return out;
}

namespace {
// Walks depth first with two paths: the full one to open keys and the prefix for names relative to
// the start. A key A with a child B yields "A" and then "A\B". Subkeys has closed its handle by
// the time it returns, so none stays open during the recursion.
void Collect(HKEY root, const std::string& path, const std::string& prefix,
             std::vector<std::string>& out)
{
    for (const std::string& sub : Subkeys(root, path)) {
        out.push_back(prefix + sub);
        Collect(root, path + "\\" + sub, prefix + sub + "\\", out);
    }
}
}  // namespace

std::vector<std::string> KeyTree(HKEY root, const std::string& path)
{
    std::vector<std::string> out;
    Collect(root, path, "", out);
    // Sorted so that trees can be compared without depending on enumeration order.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
// Writes the key's label, its values and then its subkeys, recursively. A REG_DWORD named Count
// holding 1 reads "Count type 4 = 01 00 00 00".
void Dump(HKEY root, const std::string& path, const std::string& label, std::string& out)
{
    Key k;
    // A missing key adds nothing, while an existing empty one adds its label line, so a snapshot
    // tells the two apart.
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | NativeView(), &k.h) != ERROR_SUCCESS) return;
    out += "[" + label + "]\n";
    // These buffers take 81920 bytes of stack per level of recursion, which matters if deep trees
    // are to be dumped.
    char name[16384];
    BYTE data[65536];
    for (DWORD i = 0;; ++i) {
        // The call overwrites both sizes, so they are set again for each value.
        DWORD len = sizeof name, size = sizeof data, type = 0;
        if (::RegEnumValueA(k.h, i, name, &len, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        out += std::string(name, len) + " type " + std::to_string(type) + " =";
        for (DWORD b = 0; b < size; ++b) {
            // A space, two digits and the null fill it exactly.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", data[b]);
            out += hex;
        }
        out += "\n";
    }
    for (const std::string& sub : Subkeys(root, path))
        Dump(root, path + "\\" + sub, label + "\\" + sub, out);
}
}  // namespace

// Returns the whole tree as text, so that comparing two snapshots shows whether a workload changed
// any key or value it lists.
std::string Snapshot(HKEY root, const std::string& path)
{
    std::string out;
    Dump(root, path, path, out);
    return out;
}

}  // namespace regtest
