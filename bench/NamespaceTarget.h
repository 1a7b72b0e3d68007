#pragma once
// The NameSpace subtree the benchmarks fill and the program deletes, found in the catalogue, a
// key created for filling it, and the filling. A failure ends the benchmark: its figures would mean
// nothing.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>

#include "engine/Catalogue.h"

namespace bench {

// The first subtree the catalogue deletes, as root, NameSpace path and subkey name.
struct Target {
    HKEY root = nullptr;
    std::string nameSpace;
    std::string subkey;
};

inline Target FirstNamespace()
{
    for (const RegistrySetting& s : RegistryCatalogue()) {
        if (std::strcmp(s.procedure, "RemoveRemoteNamespaces") != 0) continue;
        std::string path = s.path;
        while (!path.empty() && path.back() == '\\') path.pop_back();
        return {RootKeyOf(s.root), path, s.steps[0].name};
    }
    std::fprintf(stderr, "no namespace deletion in the catalogue\n");
    std::exit(2);
}

struct Key {
    HKEY h = nullptr;
    Key(HKEY parent, const std::string& name)
    {
        if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
            ERROR_SUCCESS) {
            std::fprintf(stderr, "cannot create %s\n", name.c_str());
            std::exit(2);
        }
    }
    ~Key() { RegCloseKey(h); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

// Children of `top`, each with one value as a NameSpace entry holds it and up to `grandchildren`
// keys of its own, until there are `children` or `total` keys in all (`top` included); the count.
inline int Fill(HKEY top, int children, int grandchildren, int total = INT_MAX)
{
    int keys = 1;
    for (int i = 0; i < children && keys < total; ++i) {
        Key child(top, "child" + std::to_string(i));
        RegSetValueExA(child.h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
        ++keys;
        for (int j = 0; j < grandchildren && keys < total; ++j, ++keys)
            Key grandchild(child.h, "grandchild" + std::to_string(j));
    }
    return keys;
}

inline bool Exists(const Target& t)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(t.root, (t.nameSpace + "\\" + t.subkey).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

}  // namespace bench
