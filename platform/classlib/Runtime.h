#pragma once
#include <string>

// How the program reports an error that ends it (the application's ReportFatalError).
using UnhandledErrorReport = void (*)(const std::string& message);

// The run-time's last word on an error that nothing handled (one raised while the program starts,
// before the event loop can report it): `report` says it, then the process ends with exit code 1,
// rather than abort with no more than the C++ library's own line. Installed once, by the
// application object.
void InstallUnhandledErrorReport(UnhandledErrorReport report);

// The exit code of a process ended by an unhandled error.
constexpr int kUnhandledErrorExitCode = 1;
