#include "support/TestEnv.h"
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

}
