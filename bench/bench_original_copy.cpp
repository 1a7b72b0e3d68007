// The copy of the original settings, timed in-process on the prefix's real registry: the first
// tick it belongs to, in its two parts (the copy, then the seven tweak procedures), on the
// settings as a fresh prefix has them and with NameSpace subtrees of 1,000 keys; and a later
// run's ask for the copy, which finds it there. bench/run.sh runs this first, while the prefix is
// still fresh; between timed first ticks the fresh state is put back by importing the copy with
// regedit, as a user would.
//
// The floor for the large copy is the same keys read straight from advapi32 (open, enumerate
// values and subkeys, close), without the text or the file.
//   bench_original_copy.exe --plant-large     (plants the 1,000 keys and exits)
//   bench_original_copy.exe --first-lookup    (prints the microseconds of the process's first
//                                              lookup of the folder, shell32's loading included,
//                                              with the program's window libraries loaded)
#include "bench/benchmark.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
#include "platform/system/Handles.h"

namespace {

const char* const kNameSpace = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace";
const char* const kGuids[] = {"{2227A280-3AEA-1069-A2DE-08002B30309D}", "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"};
constexpr int kLargeKeys = 1000;  // in the two subtrees together

void Tick()
{
    for (const OptionGroup& group : OptionGroups())
        for (const RegistrySetting& setting : group.settings) ApplySetting(setting);
}

// The copy where the program puts it.
std::u16string CopyPath() { return OriginalSettingsPath(); }

void RemoveCopy(const std::u16string& path) { DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str())); }

// `regedit /s` of the copy: the state it was taken from comes back.
void ImportCopy(const std::u16string& path)
{
    std::u16string cmd = u"C:\\windows\\regedit.exe /s \"" + path + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(cmd.data()), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
        std::fprintf(stderr, "regedit did not start\n");
        std::exit(1);
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

HKEY Create(HKEY parent, const std::string& name)
{
    HKEY h = nullptr;
    RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    return h;
}

// Both NameSpace subkeys with subtrees of kLargeKeys keys in all, two values in every key, as
// NameSpace entries hold them (a name string and a flag), three levels deep.
void PlantLarge()
{
    UniqueRegKey nameSpace(Create(HKEY_LOCAL_MACHINE, kNameSpace));
    int keys = 0;
    for (const char* guid : kGuids) {
        RegDeleteTreeA(nameSpace.get(), guid);
        UniqueRegKey top(Create(nameSpace.get(), guid));
        ++keys;
        const int budget = kLargeKeys / 2 - 1;
        for (int c = 0, made = 0; made < budget; ++c) {
            UniqueRegKey child(Create(top.get(), "Entry " + std::to_string(c)));
            ++made;
            for (int g = 0; g < 24 && made < budget; ++g, ++made) {
                UniqueRegKey grandchild(Create(child.get(), "Item " + std::to_string(g)));
                RegSetValueExA(grandchild.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Remote item"), 12);
                const DWORD flags = DWORD(g);
                RegSetValueExA(grandchild.get(), "Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), 4);
            }
        }
        keys += budget;
    }
    if (keys != kLargeKeys) std::fprintf(stderr, "planted %d keys, not %d\n", keys, kLargeKeys);
}

// As the run makes it: the folder asked of the shell, then the copy.
void Save(benchmark::State& state)
{
    if (SaveOriginalSettings() != OriginalsCopy::Saved) state.SkipWithError("the copy was not saved");
}

using Clock = std::chrono::steady_clock;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// A first tick timed in its two parts, the copy and then the seven procedures, in the same
// iterations: the page gives both and their sum from the same repetition. `prepare` (not timed)
// puts back the state the tick starts from.
template <typename Prepare>
void TimedFirstTicks(benchmark::State& state, Prepare prepare)
{
    const std::u16string path = CopyPath();
    double copyUs = 0, proceduresUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(path);
        RemoveCopy(path);
        state.ResumeTiming();
        const Clock::time_point a = Clock::now();
        Save(state);
        const Clock::time_point b = Clock::now();
        Tick();
        const Clock::time_point c = Clock::now();
        copyUs += Us(a, b);
        proceduresUs += Us(b, c);
    }
    prepare(path);  // as it was found, for what runs next (the loop's timing has stopped)
    state.counters["copy_us"] = benchmark::Counter(copyUs, benchmark::Counter::kAvgIterations);
    state.counters["procedures_us"] = benchmark::Counter(proceduresUs, benchmark::Counter::kAvgIterations);
}

// Real time, not CPU time: most of the work is done by the wineserver, another process.
void BM_FirstTickFresh(benchmark::State& state)
{
    // The fresh state again: the copy the last tick made imported (the first finds it fresh).
    TimedFirstTicks(state, [](const std::u16string& path) {
        if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) != INVALID_FILE_ATTRIBUTES)
            ImportCopy(path);
    });
    state.SetLabel("copy and 7 procedures, fresh prefix");
}
BENCHMARK(BM_FirstTickFresh)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// The seven procedures alone on the fresh prefix's settings: what the first tick cost before the
// copy.
void BM_TickFresh(benchmark::State& state)
{
    const std::u16string path = CopyPath();
    RemoveCopy(path);
    Save(state);
    for (auto _ : state) {
        Tick();
        state.PauseTiming();
        ImportCopy(path);
        state.ResumeTiming();
    }
    RemoveCopy(path);
    state.SetLabel("7 procedures, fresh prefix");
}
BENCHMARK(BM_TickFresh)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// A later run's first tick asks for the copy again and finds it there: what that costs, with the
// copy of the settings as they stand.
void TimedCopyThere(benchmark::State& state, const char* label)
{
    const std::u16string path = CopyPath();
    RemoveCopy(path);
    Save(state);
    for (auto _ : state)
        if (SaveOriginalSettings() != OriginalsCopy::AlreadyThere) state.SkipWithError("the copy was not found");
    RemoveCopy(path);
    state.SetLabel(label);
}

void BM_CopyThereFresh(benchmark::State& state) { TimedCopyThere(state, "the copy there, fresh prefix"); }
BENCHMARK(BM_CopyThereFresh)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FirstTickLarge(benchmark::State& state)
{
    TimedFirstTicks(state, [](const std::u16string&) { PlantLarge(); });
    state.SetLabel("copy and 7 procedures, NameSpace subtrees of 1,000 keys");
}
BENCHMARK(BM_FirstTickLarge)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_CopyThereLarge(benchmark::State& state)
{
    PlantLarge();
    TimedCopyThere(state, "the copy there, NameSpace subtrees of 1,000 keys");
}
BENCHMARK(BM_CopyThereLarge)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: the same 1,000 keys read straight from advapi32, nothing formatted or written.
void ReadTree(HKEY parent, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char valueName[256], subkey[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof valueName, size = sizeof data, type = 0;
        if (RegEnumValueA(key, i, valueName, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof subkey;
        if (RegEnumKeyExA(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ReadTree(key, subkey);
    }
    RegCloseKey(key);
}

void BM_RawReadLarge(benchmark::State& state)
{
    PlantLarge();
    UniqueRegKey nameSpace(Create(HKEY_LOCAL_MACHINE, kNameSpace));
    for (auto _ : state)
        for (const char* guid : kGuids) ReadTree(nameSpace.get(), guid);
    state.SetLabel("the same keys read with advapi32 directly");
}
BENCHMARK(BM_RawReadLarge)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--plant-large") == 0) {
        PlantLarge();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--first-lookup") == 0) {
        // What the program has loaded by its first tick (its window's libraries, and what they
        // import): shell32 then brings little more.
        LoadLibraryA("comctl32.dll");
        LoadLibraryA("uxtheme.dll");
        LARGE_INTEGER f, a, b;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&a);
        const std::u16string path = OriginalSettingsPath();
        QueryPerformanceCounter(&b);
        std::printf("%.1f\n", double(b.QuadPart - a.QuadPart) * 1e6 / double(f.QuadPart));
        return path.empty() ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
