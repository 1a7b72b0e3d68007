#include "support/WideRegistry.h"

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>
#include "platform/system/Handles.h"
#include "platform/system/RegistryApi.h"
#include "support/RegistrySeam.h"

namespace wreg {

namespace {

const wchar_t* P(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
wchar_t* P(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }

// By the whole name, zeros included: a name cut at its zero could be the parent's or a sibling's.
LSTATUS OpenAsItself(HKEY parent, const std::u16string& name, REGSAM access, Key& out)
{
    HKEY h = nullptr;
    const LSTATUS rc = OpenKeyNoFollow(parent, P(name), DWORD(name.size()), access | regtest::NativeView(), &h);
    out = Key(rc == ERROR_SUCCESS ? h : nullptr);
    return rc;
}

std::string Hex(const BYTE* data, DWORD size)
{
    std::string out;
    char b[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, " %02x", data[i]);
        out += b;
    }
    return out;
}

// The values of one key as sorted lines.
std::string ValuesOf(HKEY key)
{
    DWORD values = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return "(no info)";
    std::map<std::string, std::string> lines;
    std::u16string name;
    std::vector<BYTE> data;
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = longestName + 1, size = longestData, type = 0;
        name.assign(nameLength, u'\0');
        data.assign(size + 1, 0);
        if (RegEnumValueW(key, i, P(name), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        name.resize(nameLength);
        lines[Utf8(name)] = " type " + std::to_string(type) + " =" + Hex(data.data(), size);
    }
    std::string out;
    for (const auto& [n, rest] : lines) out += n + rest + "\n";
    return out;
}

std::vector<std::u16string> SubkeysOf(HKEY key)
{
    std::vector<std::u16string> out;
    DWORD subkeys = 0, longest = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return out;
    std::u16string name;
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = longest + 1;
        name.assign(length, u'\0');
        if (RegEnumKeyExW(key, i, P(name), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        name.resize(length);
        out.push_back(name);
    }
    return out;
}

// The first subkey's name, or nothing: enough for a deletion that always takes index 0.
bool FirstSubkey(HKEY key, std::u16string& name)
{
    DWORD length = 1024;
    name.assign(length, u'\0');
    if (RegEnumKeyExW(key, 0, P(name), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    name.resize(length);
    return true;
}

}  // namespace

std::u16string W(const std::string& utf8) { return Widen(utf8).str(); }

std::string Utf8(const std::u16string& s)
{
    return Narrow(reinterpret_cast<const wchar_t*>(s.data()), static_cast<int>(s.size()));
}

Key::~Key()
{
    if (h_) RegCloseKey(h_);
}

Key& Key::operator=(Key&& o) noexcept
{
    if (this != &o) {
        if (h_) RegCloseKey(h_);
        h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
}

Key Create(HKEY parent, const std::u16string& name)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(parent, P(name), 0, nullptr, 0, KEY_ALL_ACCESS | regtest::NativeView(), nullptr, &h, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + Utf8(name));
    return Key(h);
}

Key Create(HKEY root, const std::string& utf8Path) { return Create(root, W(utf8Path)); }

Key CreateNative(HKEY parent, const std::u16string& name)
{
    struct Counted {
        USHORT length, maximumLength;
        PWSTR buffer;
    };
    struct Attributes {
        ULONG length;
        HANDLE root;
        Counted* name;
        ULONG attributes;
        PVOID security, quality;
    };
    using NtCreateKeyFunction = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, Attributes*, ULONG, Counted*, ULONG, PULONG);
    const auto create = reinterpret_cast<NtCreateKeyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtCreateKey")));
    if (!create) throw std::runtime_error("no NtCreateKey");
    std::u16string copy = name;
    Counted counted{USHORT(copy.size() * 2), USHORT(copy.size() * 2), P(copy)};
    Attributes attributes{sizeof(Attributes), parent, &counted, 0x40 /* OBJ_CASE_INSENSITIVE */, nullptr, nullptr};
    HANDLE h = nullptr;
    ULONG disposition = 0;
    const LONG status = create(&h, KEY_ALL_ACCESS | regtest::NativeView(), &attributes, 0, nullptr, 0, &disposition);
    if (status != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(status));  // an NTSTATUS is 32 bits
        throw std::runtime_error("NtCreateKey failed: " + std::string(code));
    }
    return Key(static_cast<HKEY>(h));
}

void MakeLink(HKEY parent, const std::u16string& name, const std::u16string& target)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(parent, P(name), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK | regtest::NativeView(),
                        nullptr, &h, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create the link " + Utf8(name));
    Key link(h);
    // The target without a terminating zero, as the registry wants it.
    if (RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                       DWORD(target.size() * sizeof(char16_t))) != ERROR_SUCCESS)
        throw std::runtime_error("cannot point the link " + Utf8(name));
}

void SetString(HKEY key, const std::u16string& name, const std::u16string& data)
{
    if (RegSetValueExW(key, P(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       DWORD((data.size() + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + Utf8(name));
}

void SetDword(HKEY key, const std::u16string& name, DWORD data)
{
    if (RegSetValueExW(key, P(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + Utf8(name));
}

void SetValue(HKEY key, const std::u16string& name, DWORD type, const void* data, DWORD size)
{
    if (RegSetValueExW(key, P(name), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + Utf8(name));
}

bool Exists(HKEY parent, const std::u16string& name)
{
    Key k;
    return OpenAsItself(parent, name, KEY_QUERY_VALUE, k) == ERROR_SUCCESS;
}

bool Exists(HKEY root, const std::string& utf8Path) { return Exists(root, W(utf8Path)); }

void Remove(HKEY parent, const std::u16string& name)
{
    struct Frame {
        HKEY parent;
        std::u16string name;
        Key key;
    };
    std::vector<Frame> stack;
    stack.push_back({parent, name, {}});
    if (OpenAsItself(parent, name, KEY_ALL_ACCESS, stack.back().key) != ERROR_SUCCESS) return;
    std::u16string first;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.key && FirstSubkey(f.key.get(), first)) {
            Frame child{f.key.get(), first, {}};
            OpenAsItself(child.parent, child.name, KEY_ALL_ACCESS, child.key);
            stack.push_back(std::move(child));
            continue;
        }
        const LSTATUS rc = DeleteKeyNoFollow(f.parent, P(f.name), f.key.get());
        f.key = Key();
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("cannot remove " + Utf8(f.name) + ": " + std::to_string(rc));
        stack.pop_back();
    }
}

void Remove(HKEY root, const std::string& utf8Path) { Remove(root, W(utf8Path)); }

std::map<std::string, std::string> Snapshot(HKEY root, const std::string& utf8Path)
{
    std::map<std::string, std::string> out;
    struct Pending {
        Key key;
        std::string path;
    };
    std::vector<Pending> pending;
    Key top;
    if (utf8Path.empty()) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(root, nullptr, 0, KEY_READ | regtest::NativeView(), &h) != ERROR_SUCCESS) return out;
        top = Key(h);
    } else if (OpenAsItself(root, W(utf8Path), KEY_READ, top) != ERROR_SUCCESS) {
        return out;
    }
    pending.push_back({std::move(top), utf8Path});
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        out[p.path] = ValuesOf(p.key.get());
        for (const std::u16string& sub : SubkeysOf(p.key.get())) {
            Key child;
            const std::string path = (p.path.empty() ? "" : p.path + "\\") + Utf8(sub);
            if (OpenAsItself(p.key.get(), sub, KEY_READ, child) == ERROR_SUCCESS)
                pending.push_back({std::move(child), path});
            else
                out[path] = "(cannot be opened)";
        }
    }
    return out;
}

int CountKeys(HKEY root, const std::string& utf8Path)
{
    Key top;
    if (OpenAsItself(root, W(utf8Path), KEY_READ, top) != ERROR_SUCCESS) return 0;
    int n = 0;
    std::vector<Key> pending;
    pending.push_back(std::move(top));
    while (!pending.empty()) {
        Key k = std::move(pending.back());
        pending.pop_back();
        ++n;
        for (const std::u16string& sub : SubkeysOf(k.get())) {
            Key child;
            if (OpenAsItself(k.get(), sub, KEY_READ, child) == ERROR_SUCCESS) pending.push_back(std::move(child));
        }
    }
    return n;
}

}  // namespace wreg
