// The registry work of the program, timed in-process on the prefix's real registry: one tick of
// an optimization run with all four boxes ticked (the seven tweak procedures), the restore set,
// and each procedure on its own.
//
// The same program also writes the equivalent .reg file and `reg` command lines, straight from the
// catalogue, so the whole-process comparison in bench/run.sh applies exactly the same settings:
//   bench_registry.exe --reg-file tick|restore
//   bench_registry.exe --reg-commands tick|restore
//   bench_registry.exe --once tick|restore      (one tick or one restore, then exit)
#include "bench/benchmark.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Catalogue.h"

namespace {

// What one tick calls when every box is ticked, in its order.
void Tick()
{
    for (const OptionGroup& group : OptionGroups())
        for (const RegistrySetting& setting : group.settings) ApplySetting(setting);
}

void Restore()
{
    for (const RegistrySetting& setting : RestoreSet()) ApplySetting(setting);
}

std::vector<const RegistrySetting*> SettingsOf(const std::string& set)
{
    std::vector<const RegistrySetting*> settings;
    auto add = [&](const char* name) {
        for (const RegistrySetting& s : RegistryCatalogue())
            if (std::strcmp(s.procedure, name) == 0) settings.push_back(&s);
    };
    if (set == "tick") {
        for (const OptionGroup& group : OptionGroups())
            for (const RegistrySetting& setting : group.settings) add(setting.procedure);
    } else if (set == "restore") {
        for (const RegistrySetting& setting : RestoreSet()) add(setting.procedure);
    }
    return settings;
}

const char* RootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

const char* ShortRootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
}

// The key path without its trailing backslash: regedit and reg want plain key names.
std::string KeyName(const RegistrySetting& s)
{
    std::string path = s.path;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string Escaped(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\' || *p == '"') out += '\\';
        out += *p;
    }
    return out;
}

// The settings as a .reg file that `regedit /s` imports.
void PrintRegFile(const std::string& set)
{
    std::printf("REGEDIT4\r\n");
    for (const RegistrySetting* s : SettingsOf(set)) {
        const std::string key = std::string(RootName(s->root)) + "\\" + KeyName(*s);
        std::printf("\r\n[%s]\r\n", key.c_str());
        for (const RegistryStep& step : s->steps) {
            switch (step.operation) {
            case RegistryOperation::WriteInteger:
                std::printf("\"%s\"=dword:%08lx\r\n", step.name, static_cast<unsigned long>(step.number));
                break;
            case RegistryOperation::WriteString:
                std::printf("\"%s\"=\"%s\"\r\n", step.name, Escaped(step.text).c_str());
                break;
            case RegistryOperation::DeleteValue:
                std::printf("\"%s\"=-\r\n", step.name);
                break;
            case RegistryOperation::DeleteKey:
                std::printf("\r\n[-%s\\%s]\r\n", key.c_str(), step.name);
                break;
            }
        }
    }
}

// The settings as `reg` command lines, one a value (or a deletion), tab-separated arguments.
void PrintRegCommands(const std::string& set)
{
    for (const RegistrySetting* s : SettingsOf(set)) {
        const std::string key = std::string(ShortRootName(s->root)) + "\\" + KeyName(*s);
        for (const RegistryStep& step : s->steps) {
            switch (step.operation) {
            case RegistryOperation::WriteInteger:
                std::printf("add\t%s\t/v\t%s\t/t\tREG_DWORD\t/d\t%lu\t/f\n", key.c_str(), step.name,
                            static_cast<unsigned long>(step.number));
                break;
            case RegistryOperation::WriteString:
                std::printf("add\t%s\t/v\t%s\t/t\tREG_SZ\t/d\t%s\t/f\n", key.c_str(), step.name, step.text);
                break;
            case RegistryOperation::DeleteValue:
                std::printf("delete\t%s\t/v\t%s\t/f\n", key.c_str(), step.name);
                break;
            case RegistryOperation::DeleteKey:
                std::printf("delete\t%s\\%s\t/f\n", key.c_str(), step.name);
                break;
            }
        }
    }
}

// An open registry key, closed on every path.
struct Key {
    HKEY handle = nullptr;
    Key(HKEY root, const std::string& path)
    {
        if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &handle, nullptr) != ERROR_SUCCESS)
            handle = nullptr;
    }
    ~Key()
    {
        if (handle) RegCloseKey(handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

// Puts back the two NameSpace subkeys a first tick finds on a Windows machine, each holding a
// small subtree, so that a tick has something to delete.
void PlantNamespaces()
{
    for (const RegistrySetting& s : RegistryCatalogue()) {
        if (std::strcmp(s.procedure, "RemoveRemoteNamespaces") != 0) continue;
        for (const RegistryStep& step : s.steps) {
            const std::string sub = KeyName(s) + "\\" + step.name;
            Key key(RootKeyOf(s.root), sub);
            if (key.handle) RegSetValueExA(key.handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
            Key child(RootKeyOf(s.root), sub + "\\Child\\Grandchild");
        }
    }
}

// Real time, not CPU time: most of the work is done by the wineserver, another process.
void BM_Tick(benchmark::State& state)
{
    Tick();  // the first tick creates the keys; later ticks find them
    for (auto _ : state) Tick();
    state.SetLabel("7 procedures, all boxes ticked");
}
BENCHMARK(BM_Tick)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FirstTick(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PlantNamespaces();
        state.ResumeTiming();
        Tick();
    }
    state.SetLabel("NameSpace subkeys present");
}
BENCHMARK(BM_FirstTick)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RestoreSet(benchmark::State& state)
{
    Restore();
    for (auto _ : state) Restore();
    state.SetLabel("3 procedures");
}
BENCHMARK(BM_RestoreSet)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Procedure(benchmark::State& state)
{
    const RegistrySetting& setting = RegistryCatalogue()[static_cast<std::size_t>(state.range(0))];
    ApplySetting(setting);
    for (auto _ : state) ApplySetting(setting);
    state.SetLabel(setting.procedure);
}
BENCHMARK(BM_Procedure)->DenseRange(0, 9)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor for one procedure: the same three advapi32 calls as DisableStillImageService, made
// directly. The difference to BM_Procedure/3 is the cost of the registry object and the catalogue.
void BM_RawWrite(benchmark::State& state)
{
    const DWORD start = 4;
    for (auto _ : state) {
        Key key(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\stisvc");
        if (key.handle)
            RegSetValueExA(key.handle, "Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&start), sizeof start);
    }
    state.SetLabel("RegCreateKeyExA, RegSetValueExA, RegCloseKey");
}
BENCHMARK(BM_RawWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--reg-file") == 0) {
        PrintRegFile(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--reg-commands") == 0) {
        PrintRegCommands(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        if (std::strcmp(argv[2], "tick") == 0) Tick();
        else Restore();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
