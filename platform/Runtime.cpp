#include "platform/Runtime.h"

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include "platform/Forms.h"

namespace {

std::wstring Widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

// The title the error is reported under: the application's, else the program file's name.
std::string ReportTitle()
{
    if (!Application.Title().empty()) return Application.Title();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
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
    const std::string text = TApplication::ErrorBoxText(message);
    const std::string title = ReportTitle();
    // The box only where a window can be made at all: without a display Wine's message box
    // corrupts the heap, and the reason is worth saying.
    HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
    std::fprintf(stderr, "%s: %s%s\n", title.c_str(), text.c_str(),
                 probe ? "" : " No window can be shown: there is no display.");
    std::fflush(stderr);
    if (probe) {
        DestroyWindow(probe);
        // No owner: the application window may be what could not be made.
        MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
                    MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    // Nothing is saved and nothing more may run: no destructors, no second report.
    TerminateProcess(GetCurrentProcess(), kUnhandledErrorExitCode);
    std::_Exit(kUnhandledErrorExitCode);
}

}  // namespace

void InstallUnhandledErrorReport() { std::set_terminate(&ReportUnhandled); }
