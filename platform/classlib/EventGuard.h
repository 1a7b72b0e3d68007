#pragma once
#include <exception>

// Event handlers run from window procedures and timer messages, which no error may unwind
// through: what escapes a handler goes to the reporter the application installs (its error box)
// and the message loop goes on.
using EventErrorReporter = void (*)(const char* message) noexcept;
void SetEventErrorReporter(EventErrorReporter reporter) noexcept;
// Hands a message to the installed reporter; with none installed it is dropped.
void ReportEventError(const char* message) noexcept;

template <class F>
void GuardEvent(F&& f) noexcept
{
    try {
        f();
    } catch (const std::exception& e) {
        ReportEventError(e.what());
    } catch (...) {
        ReportEventError("Unknown error");
    }
}
