#pragma once
#include <string>

// How the program reports an error that ends it (the application's ReportFatalError).
using UnhandledErrorReport = void (*)(const std::string& message);

// The run-time's last word on an error that nothing handled (one raised while the program
// starts, before the event loop can report it): `report` says it (the application sends it to
// the standard error stream), then the process ends with exit code 1. Without this an unhandled
// error would abort the process with no more than the C++ library's own line. Installed once,
// when the application object is made.
void InstallUnhandledErrorReport(UnhandledErrorReport report);

// The exit code of a process ended by an unhandled error.
constexpr int kUnhandledErrorExitCode = 1;
