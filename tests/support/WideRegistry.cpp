#include "support/WideRegistry.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>
#include "platform/system/Handles.h"
#include "platform/system/RegistryApi.h"
#include "platform/system/RegistryDeletion.h"
#include "platform/system/RegistryWalk.h"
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

// The program's own walk, through the real functions (never a test's seam): the walk's first key
// and every key below it, each as itself. A key that cannot be opened is still visited (`key`
// null); so is the first, unless `tellUnopenedTop` is false: the walk then ends with no visit.
class KeyVisitor : public TRegWalkVisitor {
public:
    using Each = std::function<void(const TRegWalkKey& key, const std::u16string& path)>;
    KeyVisitor(bool tellUnopenedTop, Each each) : tellUnopenedTop_(tellUnopenedTop), each_(std::move(each)) {}
    LSTATUS Visit(TRegWalkKey& key, const std::u16string& path) override
    {
        each_(key, path);
        return ERROR_SUCCESS;
    }
    bool Failed(TRegWalkKey& key, LSTATUS) override { return key.depth > 0 || key.key || tellUnopenedTop_; }

private:
    const bool tellUnopenedTop_;
    const Each each_;
};

void Walk(HKEY parent, const std::u16string& name, bool tellUnopenedTop, KeyVisitor::Each each)
{
    KeyVisitor visitor(tellUnopenedTop, std::move(each));
    WalkRegistry(parent, name, KEY_READ | regtest::NativeView(), TRegWalkOrder::KeysFirst, visitor,
                 RealRegistryApi());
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
    // A key this user may not open is left to the test that locked it.
    if (Key top; OpenAsItself(parent, name, KEY_ALL_ACCESS, top) != ERROR_SUCCESS) return;
    switch (DeleteRegistryTree(parent, name, KEY_ALL_ACCESS | regtest::NativeView(), RealRegistryApi())) {
    case TKeyDeletion::Deleted:
    case TKeyDeletion::WasAbsent: return;
    case TKeyDeletion::Refused:
    case TKeyDeletion::StillThere: break;
    }
    throw std::runtime_error("cannot remove " + Utf8(name));
}

void Remove(HKEY root, const std::string& utf8Path) { Remove(root, W(utf8Path)); }

std::map<std::string, std::string> Snapshot(HKEY root, const std::string& utf8Path)
{
    std::map<std::string, std::string> out;
    const auto record = [&out](const TRegWalkKey& key, const std::u16string& path) {
        out[Utf8(path)] = key.key ? ValuesOf(key.key) : "(cannot be opened)";
    };
    if (!utf8Path.empty()) {
        Walk(root, W(utf8Path), false, record);
        return out;
    }
    // The root itself is no child to open as itself: its values here, each subkey walked.
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, nullptr, 0, KEY_READ | regtest::NativeView(), &h) != ERROR_SUCCESS) return out;
    const Key top(h);
    out[""] = ValuesOf(top.get());
    TRegKeyInfo info;
    if (QueryKeyInfo(top.get(), info, RealRegistryApi()) != ERROR_SUCCESS) return out;
    std::u16string sub;
    for (DWORD i = 0; i < info.subkeys; ++i)
        if (EnumSubkey(top.get(), i, info.longestSubkey, sub, RealRegistryApi()) == ERROR_SUCCESS)
            Walk(top.get(), sub, true, record);
    return out;
}

int CountKeys(HKEY root, const std::string& utf8Path)
{
    int n = 0;
    Walk(root, W(utf8Path), false, [&n](const TRegWalkKey& key, const std::u16string&) { n += key.key ? 1 : 0; });
    return n;
}

}  // namespace wreg
