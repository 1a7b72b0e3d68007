// Deleting a large remote-computer namespace: the program's subtree deletion against what
// `wine reg delete /f` does with the same tree. bench/run.sh drives it:
//   bench_subtree.exe --plant W D   plants the first namespace key with W children, each with D
//                                   children of its own (1 + W + W*D keys), and prints the count
//   bench_subtree.exe --delete      deletes both namespace keys as a tick does, prints the
//                                   microseconds it took and whether both are gone
//   bench_subtree.exe --key         prints the first namespace key's full name, for `reg delete`
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NamespaceTarget.h"
#include "engine/Catalogue.h"

namespace {

using bench::FirstNamespace;
using bench::Key;
using bench::Target;

int Plant(int width, int depth)
{
    const Target t = FirstNamespace();
    Key nameSpace(t.root, t.nameSpace);
    Key top(nameSpace.h, t.subkey);
    return bench::Fill(top.h, width, depth);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--plant") == 0) {
        std::printf("%d\n", Plant(std::atoi(argv[2]), std::atoi(argv[3])));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--delete") == 0) {
        const auto start = std::chrono::steady_clock::now();
        const bool reached = ApplySetting(OptionGroups()[2].settings[0]) == SettingShortfall::None;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        std::printf("%lld %s\n", static_cast<long long>(us.count()),
                    reached && !bench::Exists(FirstNamespace()) ? "gone" : "left");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--key") == 0) {
        const Target t = FirstNamespace();
        std::printf("%s\\%s\\%s\n", t.root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU", t.nameSpace.c_str(),
                    t.subkey.c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: bench_subtree.exe --plant W D | --delete | --key\n");
    return 2;
}
