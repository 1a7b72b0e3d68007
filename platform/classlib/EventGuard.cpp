#include "platform/classlib/EventGuard.h"

namespace {
EventErrorReporter reporter = nullptr;
}

void SetEventErrorReporter(EventErrorReporter r) noexcept { reporter = r; }

void ReportEventError(const char* message) noexcept
{
    if (reporter) reporter(message);
}
