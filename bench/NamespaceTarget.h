#pragma once
// The NameSpace subtree the benchmarks fill and the program deletes, found in the catalogue, and a
// key created for filling it. A failure ends the benchmark: its figures would mean nothing.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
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

}  // namespace bench
