#include "platform/classlib/Runtime.h"

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

UnhandledErrorReport report = nullptr;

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
    if (report) report(message);
    else std::fprintf(stderr, "%s\n", message.c_str());
    // Nothing is saved and nothing more may run: no destructors, no second report.
    TerminateProcess(GetCurrentProcess(), kUnhandledErrorExitCode);
    std::_Exit(kUnhandledErrorExitCode);
}

}  // namespace

void InstallUnhandledErrorReport(UnhandledErrorReport r)
{
    report = r;
    std::set_terminate(&ReportUnhandled);
}
