#pragma once
#include <string>

// The run-time's last word on an error that nothing handled (one raised while the program
// starts, before the event loop can report it): the message goes to the standard error stream,
// then the process ends with exit code 1. Without this an unhandled error would abort the process with no more
// than the C++ library's own line. Installed once, when the application object is made.
void InstallUnhandledErrorReport();

// The exit code of a process ended by an unhandled error.
constexpr int kUnhandledErrorExitCode = 1;

// Reports an error that ends the program: a line "title: message" on the standard error stream
// and, when `showBox` and a window can be made, the application's error box, which returns once
// the user has closed it. The message takes the error box's full stop. The title is the
// application's, else the program file's name.
void ReportFatalError(const std::string& message, bool showBox);
