#pragma once
#include <windows.h>
#include <string>

// Where the test run keeps things; set by tests/wine_test.sh through ctest.
namespace testenv {
std::string BuildDir();   // Unix path of the CMake build directory
std::string SourceDir();  // Unix path of the source tree
// A Unix path as a Windows path Wine understands (through drive Z:).
std::string ToWinePath(const std::string& unixPath);

// CreateProcessA for the programs tests start. Under load a new process can end in Wine's own
// start-up, before any of its code runs (ERROR_INTERNAL_ERROR): that says nothing of the program,
// so it is started again (a few times, each told on stderr). Any other failure is returned at
// once; GetLastError() then tells it. `inheritHandles` hands the process this one's inheritable
// handles (the pipe named in si's standard handles, say).
bool StartProcess(const char* application, std::string commandLine, DWORD flags, STARTUPINFOA& si,
                  PROCESS_INFORMATION& pi, bool inheritHandles = false);
}
