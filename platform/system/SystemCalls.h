#pragma once
#include <windows.h>
#include <shellapi.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "platform/system/RegistryApi.h"

// The system calls tests stand in for, in one table: the program calls each through it, so a
// test can record a call or make it fail while every other call reaches the system.
struct TSystemCalls {
    // Everything the registry services call (RegistryApi() is this part).
    TRegistryApi registry;
    // Arming a window timer (TTimer).
    decltype(&::SetTimer) setTimer;
    // Making a font (TFont).
    decltype(&::CreateFontIndirectW) createFont;
    // Opening the maker's web site (the About dialog's link).
    decltype(&::ShellExecuteA) shellExecute;
    // Selecting and realizing a picture's palette where it is drawn.
    decltype(&::SelectPalette) selectPalette;
    decltype(&::RealizePalette) realizePalette;
    // The bytes of the program's RCDATA resource `name`, nothing when it has none (the layouts,
    // the banner's picture stream).
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)> readResource;
    // Whether the user has a high-contrast scheme on now.
    bool (*highContrastOn)();
};

// The real functions.
const TSystemCalls& RealSystemCalls();

// The table in use, a copy of the real one. Only tests/support/ReplacedCall.h can change an entry
// (and puts it back): the program has no way to write the table, so in the program every entry
// reaches the real function alone.
const TSystemCalls& SystemCalls();

// The one way in to the table in use for writing, open to ReplacedCall only.
class SystemCallsInUse {
    template <auto Entry>
    friend class ReplacedCall;
    static TSystemCalls& Writable();
};
