#include "platform/classlib/Runtime.h"

#include "platform/system/Handles.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include "platform/classlib/Forms.h"

namespace {

// The title the error is reported under: the application's, else the program file's name.
std::string ReportTitle()
{
    if (!Application.Title().empty()) return Application.Title();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // A Winelib module started by Wine's 32-bit loader keeps the ".so" of its file in the name.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".exe.so") == 0) name.erase(name.size() - 3);
    return name;
}

[[noreturn]] void ReportUnhandled()
{
    std::string message = "Unknown error";
    if (std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
    }
    // Standard error only: a message box opened here (the error still in flight, the failed main
    // window destroyed) aborts the process under Wine 8 with a corrupted heap.
    ReportFatalError(message, false);
    // Nothing is saved and nothing more may run: no destructors, no second report.
    TerminateProcess(GetCurrentProcess(), kUnhandledErrorExitCode);
    std::_Exit(kUnhandledErrorExitCode);
}

}  // namespace

void ReportFatalError(const std::string& message, bool showBox)
{
    const std::string text = TApplication::ErrorBoxText(message);
    const std::string title = ReportTitle();
    // Whether windows could be made at all says what was wrong when nothing could be.
    HWND owner = nullptr;
    try {
        owner = Application.Handle();
    } catch (...) {
    }
    std::fprintf(stderr, "%s: %s%s\n", title.c_str(), text.c_str(),
                 owner ? "" : " No window can be shown: there is no display.");
    std::fflush(stderr);
    if (showBox && owner) Application.ShowException(message);
}

void InstallUnhandledErrorReport() { std::set_terminate(&ReportUnhandled); }
