#include "support/TestEnv.h"
#include <cstdio>
#include <cstdlib>

namespace testenv {

static std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string BuildDir() { return Env("QZ_BUILD_DIR"); }
std::string SourceDir() { return Env("QZ_SOURCE_DIR"); }

std::string ToWinePath(const std::string& unixPath)
{
    std::string w = "Z:";
    for (char c : unixPath) w += (c == '/') ? '\\' : c;
    return w;
}

bool StartProcess(const char* application, std::string commandLine, DWORD flags, STARTUPINFOA& si,
                  PROCESS_INFORMATION& pi, bool inheritHandles)
{
    constexpr int kTries = 4;
    for (int attempt = 1;; ++attempt) {
        std::string line = commandLine;  // CreateProcessA may write to it
        if (CreateProcessA(application, line.data(), nullptr, nullptr, inheritHandles, flags, nullptr, nullptr, &si, &pi))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
            SetLastError(error);
            return false;
        }
        std::fprintf(stderr, "note: Wine's start of %s failed in its own start-up (error %lu); starting it again\n",
                     commandLine.c_str(), static_cast<unsigned long>(error));
        Sleep(100);
    }
}

}
