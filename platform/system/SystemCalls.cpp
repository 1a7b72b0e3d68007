/*
 * Keeps one process-wide table of functions through which the program reaches the system. The
 * table in use starts as a copy of the real one, made on first use. SystemCalls and RegistryApi
 * give it out read-only, while Writable gives the same object for changing, so a replaced entry
 * takes effect at the next call through either.
 */
#include "platform/system/SystemCalls.h"

namespace {

std::optional<std::vector<std::uint8_t>> ReadProgramResource(const std::string& name)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // A failure at any of the three steps above arrives here as null, so one test covers them all.
    if (!data) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, found));
}

bool HighContrastSchemeOn()
{
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof(hc);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

TSystemCalls& InUse()
{
    static TSystemCalls inUse = RealSystemCalls();
    return inUse;
}

}  // namespace

const TSystemCalls& RealSystemCalls()
{
    static const TSystemCalls real{
        .registry = RealRegistryApi(),
        .setTimer = &::SetTimer,
        .createFont = &::CreateFontIndirectW,
        .shellExecute = &::ShellExecuteA,
        .selectPalette = &::SelectPalette,
        .realizePalette = &::RealizePalette,
        .readResource = &ReadProgramResource,
        .highContrastOn = &HighContrastSchemeOn,
    };
    return real;
}

const TSystemCalls& SystemCalls() { return InUse(); }

TSystemCalls& SystemCallsInUse::Writable() { return InUse(); }

// Defined beside the table it is part of; declared with the registry functions it names.
const TRegistryApi& RegistryApi() { return InUse().registry; }
