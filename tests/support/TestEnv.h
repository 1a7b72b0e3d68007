#pragma once
#include <string>

// Where the test run keeps things; set by tests/wine_test.sh through ctest.
namespace testenv {
std::string BuildDir();   // Unix path of the CMake build directory
std::string SourceDir();  // Unix path of the source tree
// A Unix path as a Windows path Wine understands (through drive Z:).
std::string ToWinePath(const std::string& unixPath);
}
