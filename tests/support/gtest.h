#pragma once
// wineg++ always defines _WIN32, which sends GoogleTest's headers down their MSVC branch. In the
// Winelib build hide it (and _WIN64) while they are read: the native Linux libgtest is what it
// links. The Windows build compiles GoogleTest for Windows and needs nothing hidden.
#ifdef __WINE__
#pragma push_macro("_WIN32")
#pragma push_macro("_WIN64")
#undef _WIN32
#undef _WIN64
#endif
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#ifdef __WINE__
#pragma pop_macro("_WIN64")
#pragma pop_macro("_WIN32")
#endif
