/*
 * Keeps the one shared pointer through which forms reach their host.
 */
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Exception.h"

namespace {
// Not owned: the host must outlive its installation here.
TFormHost* host = nullptr;
}

void SetFormHost(TFormHost* h) noexcept { host = h; }

TFormHost* InstalledFormHost() noexcept { return host; }

TFormHost& FormHost()
{
    if (!host) throw Exception("No application to run the form");
    return *host;
}
