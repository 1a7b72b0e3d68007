#pragma once
// wineg++ always defines _WIN32, which sends Google Benchmark's header down its Windows branch
// (shlwapi, MSVC intrinsics). Hide it (and _WIN64) while the header is read; the library we link
// is Debian's native libbenchmark.
#pragma push_macro("_WIN32")
#pragma push_macro("_WIN64")
#undef _WIN32
#undef _WIN64
#include <benchmark/benchmark.h>
#pragma pop_macro("_WIN64")
#pragma pop_macro("_WIN32")
