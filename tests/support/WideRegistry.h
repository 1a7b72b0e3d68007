#pragma once
// Registry helpers for tests that plant names the program did not make (any Unicode, symbolic
// links, any depth) and compare whole hives. Everything goes to the real registry functions,
// never through a test's seam: the walks here are the program's own walk over the real function
// table (RealRegistryApi()), so none follows a link.
#include <windows.h>
#include <map>
#include <string>

namespace wreg {

// UTF-8 in the test source, UTF-16 for the registry.
std::u16string W(const std::string& utf8);
std::string Utf8(const std::u16string& utf16);

// An open key, closed on every path.
class Key {
public:
    Key() = default;
    explicit Key(HKEY h) : h_(h) {}
    ~Key();
    Key(Key&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Key& operator=(Key&& o) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HKEY h_ = nullptr;
};

// Creates (or opens) parent\name, the name exactly as given; raises std::runtime_error on failure.
Key Create(HKEY parent, const std::u16string& name);
Key Create(HKEY root, const std::string& utf8Path);
// Creates parent\name through ntdll's NtCreateKey with the name as a counted string, so that it
// may hold zero characters (which no Win32 function can pass); raises on failure.
Key CreateNative(HKEY parent, const std::u16string& name);
// Makes parent\name a symbolic link to `target`, a native registry path such as
// "\\Registry\\Machine\\Software\\Precious".
void MakeLink(HKEY parent, const std::u16string& name, const std::u16string& target);
// Writes a REG_SZ value (with its zero) or a REG_DWORD.
void SetString(HKEY key, const std::u16string& name, const std::u16string& data);
void SetDword(HKEY key, const std::u16string& name, DWORD data);
// Writes a value of any type with exactly these bytes.
void SetValue(HKEY key, const std::u16string& name, DWORD type, const void* data, DWORD size);

// Whether parent\name exists as a key (a link counts as itself, dangling or not). Names are
// taken whole here and below, zeros included.
bool Exists(HKEY parent, const std::u16string& name);
bool Exists(HKEY root, const std::string& utf8Path);
// Deletes parent\name with its subtree without following links; fine when absent.
void Remove(HKEY parent, const std::u16string& name);
void Remove(HKEY root, const std::string& utf8Path);

// Every key below root (root included, as ""), by path in UTF-8, with its values as one
// comparable text each ("name type hex..." lines, sorted). Links are recorded as the keys they
// are (their SymbolicLinkValue included), never followed.
std::map<std::string, std::string> Snapshot(HKEY root, const std::string& utf8Path = "");

// Keys in the subtree at root\path, itself included; 0 when absent.
int CountKeys(HKEY root, const std::string& utf8Path);

}  // namespace wreg
