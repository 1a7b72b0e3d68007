#pragma once
#include <windows.h>
#include <string>

// Where the test run keeps things; set by tests/wine_test.sh through ctest.
namespace testenv {
std::string BuildDir();   // Unix path of the CMake build directory
std::string SourceDir();  // Unix path of the source tree
// A Unix path as a Windows path Wine understands (through drive Z:).
std::string ToWinePath(const std::string& unixPath);

// CreateProcessA for the programs tests start. Now and then, about once in some thousands of
// starts on a busy machine, a new process under Wine ends in Wine's own start-up, before any code
// of the program runs, and CreateProcess fails with ERROR_INTERNAL_ERROR. Such a start says
// nothing of the program: it is made again (a few times, each one told on stderr). Any other
// failure is returned at once; GetLastError() then tells it. `inheritHandles` hands the
// process this one's inheritable handles (the pipe named in si's standard handles, say).
bool StartProcess(const char* application, std::string commandLine, DWORD flags, STARTUPINFOA& si,
                  PROCESS_INFORMATION& pi, bool inheritHandles = false);
}
