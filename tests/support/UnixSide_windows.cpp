#include "support/UnixSide.h"

#include <windows.h>
#include <cstdlib>
#include "platform/system/Handles.h"
#include "support/TestEnv.h"

// A Windows program under Wine cannot spawn Unix programs itself, but Wine starts any file that
// is not a Windows executable as a Unix program. No process handle comes back for it, so each
// command runs inside a small shell script that writes its output and, last, its exit code to
// files, and the test waits for those.
namespace unixside {

namespace {

std::string Scratch()
{
    const char* work = std::getenv("QZ_TEST_WORK");
    const std::string dir = std::string(work && *work ? work : "/tmp") + "/unixside";
    CreateDirectoryA(testenv::ToWinePath(dir).c_str(), nullptr);
    return dir;
}

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string CommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + Quoted(a);
    return line;
}

bool WriteFileAt(const std::string& unixPath, const std::string& text)
{
    HANDLE f = CreateFileA(testenv::ToWinePath(unixPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle file(f);
    DWORD written = 0;
    return WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

bool ReadFileAt(const std::string& unixPath, std::string& text)
{
    HANDLE f = CreateFileA(testenv::ToWinePath(unixPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle file(f);
    text.clear();
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
    return true;
}

void Remove(const std::string& unixPath) { DeleteFileA(testenv::ToWinePath(unixPath).c_str()); }

// Runs `script` through /bin/sh; it must end by creating `done`. Waits for that file (up to a
// minute) and returns its content.
bool RunScript(const std::string& base, const std::string& script, const std::string& done, std::string& result)
{
    const std::string path = base + ".sh";
    if (!WriteFileAt(path, script)) return false;
    std::string command = "\"/bin/sh\" \"" + path + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const bool started = testenv::StartProcess("Z:\\bin\\sh", command, 0, si, pi);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    bool finished = false;
    if (started) {
        for (int waited = 0; waited < 60000 && !(finished = ReadFileAt(done, result)); waited += 2) Sleep(2);
    }
    Remove(path);
    Remove(done);
    return finished;
}

int NextNumber()
{
    static int n = 0;
    return ++n;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::string* output)
{
    const std::string base = Scratch() + "/run" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(NextNumber());
    const std::string out = base + ".out", rc = base + ".rc";
    const std::string script = CommandLine(args) + " >" + Quoted(out) + " 2>/dev/null\n" + "echo $? >" +
                               Quoted(rc + ".part") + "\nmv " + Quoted(rc + ".part") + " " + Quoted(rc) + "\n";
    std::string code;
    const bool finished = RunScript(base, script, rc, code);
    if (output) ReadFileAt(out, *output);
    Remove(out);
    return finished ? std::atoi(code.c_str()) : -1;
}

Background::Background(const std::vector<std::string>& args)
{
    const std::string base = Scratch() + "/bg" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(NextNumber());
    const std::string pid = base + ".pid";
    const std::string script = CommandLine(args) + " 2>/dev/null &\necho $! >" + Quoted(pid + ".part") + "\nmv " +
                               Quoted(pid + ".part") + " " + Quoted(pid) + "\n";
    std::string text;
    if (RunScript(base, script, pid, text)) pid_ = std::atol(text.c_str());
}

Background::~Background()
{
    if (pid_ <= 0) return;
    const std::string p = std::to_string(pid_);
    Run({"/bin/sh", "-c", "kill " + p + "; while kill -0 " + p + " 2>/dev/null; do sleep 0.05; done"});
}

}  // namespace unixside
