#pragma once
// wineg++ always defines _WIN32, which sends GoogleTest's headers down their MSVC branch.
// Hide it (and _WIN64) while they are read; the native Linux libgtest is what we link.
#pragma push_macro("_WIN32")
#pragma push_macro("_WIN64")
#undef _WIN32
#undef _WIN64
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#pragma pop_macro("_WIN64")
#pragma pop_macro("_WIN32")
