#pragma once
// Counts of what this process holds, for leak tests: GDI objects, USER objects and open
// registry key handles, taken the same way before and after a workload.
//
// GetGuiResources is the measure where it works (Windows). Wine 8 leaves it unimplemented (it
// returns 0 with ERROR_CALL_NOT_IMPLEMENTED), so there, for Winelib and Windows programs alike,
// the counts come from what the process can see: the in-use entries of its GDI handle table, and
// the USER handles (windows, menus, icons and cursors) that answer as this process's. Registry
// keys are counted by asking every possible handle value whether it is a key, which sees keys
// opened through any path, not just the registry object's.
#include "support/gtest.h"
#include <windows.h>
#include <winternl.h>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace procobjects {

struct Counts {
    int gdi = 0;  // -1 where the platform gives no count: GdiCheck then records the check as skipped
    int user = 0;
    int registryKeys = 0;
    bool operator==(const Counts&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << "{gdi " << c.gdi << ", user " << c.user << ", registry keys " << c.registryKeys
              << "}";
}

constexpr DWORD kGdiObjects = 0;   // GR_GDIOBJECTS
constexpr DWORD kUserObjects = 1;  // GR_USEROBJECTS

// GetGuiResources, or -1 where the platform does not implement it.
inline int GuiResources(DWORD which)
{
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetGuiResources(GetCurrentProcess(), which);
    if (n == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return -1;
    return int(n);
}

// The layout of one entry of Wine's GDI handle table, which the PEB points to (24 bytes on 64 bits).
struct GdiHandleEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;  // 0: free
    std::uint8_t flags;
    std::uint64_t user;
};
static_assert(sizeof(void*) != 8 || sizeof(GdiHandleEntry) == 24);

// Where the PEB keeps the table: Wine's headers name the field, MinGW's do not.
constexpr std::size_t kGdiTableInPeb = sizeof(void*) == 8 ? 0xF8 : 0x94;
#ifdef __WINE__
static_assert(offsetof(PEB, GdiSharedHandleTable) == kGdiTableInPeb);
#endif

inline const GdiHandleEntry* GdiHandleTable()
{
#ifdef __WINE__
    const void* peb = NtCurrentTeb()->Peb;
#else
    // GCC 12 takes MinGW's read of the TEB through %gs for an access out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    const void* peb = NtCurrentTeb()->ProcessEnvironmentBlock;
#pragma GCC diagnostic pop
#endif
    const auto* at = static_cast<const std::uint8_t*>(peb) + kGdiTableInPeb;
    return *reinterpret_cast<const GdiHandleEntry* const*>(at);
}

inline int GdiObjects()
{
    if (int n = GuiResources(kGdiObjects); n >= 0) return n;
    const GdiHandleEntry* table = GdiHandleTable();
    if (!table) return -1;
    int n = 0;
    for (int i = 0; i < 0x10000; ++i) n += table[i].type != 0;
    return n;
}

// Counting icons asks GetIconInfo, which makes (and here deletes) bitmaps: take GDI counts first.
inline int UserObjects()
{
    if (int n = GuiResources(kUserObjects); n >= 0) return n;
    // USER handles are 16-bit indices (any generation is accepted in the high word), even and
    // starting at 0x20.
    const DWORD self = GetCurrentProcessId();
    int n = 0;
    for (ULONG_PTR i = 0x20; i <= 0xFFEF; i += 2) {
        DWORD owner = 0;
        if (GetWindowThreadProcessId(reinterpret_cast<HWND>(i), &owner)) {
            n += owner == self;
        } else if (IsMenu(reinterpret_cast<HMENU>(i))) {
            ++n;
        } else {
            ICONINFO info;
            if (GetIconInfo(reinterpret_cast<HICON>(i), &info)) {
                ++n;
                if (info.hbmMask) DeleteObject(info.hbmMask);
                if (info.hbmColor) DeleteObject(info.hbmColor);
            }
        }
    }
    return n;
}

// Open handles of this process that are registry keys.
inline int RegistryKeyHandles()
{
    int n = 0;
    for (ULONG_PTR h = 4; h < 0x10000; h += 4) {
        DWORD subkeys = 0;
        n += RegQueryInfoKeyA(reinterpret_cast<HKEY>(h), nullptr, nullptr, nullptr, &subkeys,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS;
    }
    return n;
}

// For the leak tests' GDI part: a case of its own that passes where GDI objects are counted, and
// is skipped with the reason where they are not, so that the output says what was not checked.
inline void GdiCheck()
{
    if (GdiObjects() < 0)
        GTEST_SKIP() << "this Wine gives a process no way to count its GDI objects: the leak checks here "
                        "compare registry key handles and USER objects only";
    ASSERT_GT(GdiObjects(), 0) << "no GDI object counted, not even the stock ones";
}

inline Counts Take()
{
    Counts c;
    c.gdi = GdiObjects();
    c.user = UserObjects();
    c.registryKeys = RegistryKeyHandles();
    return c;
}

}  // namespace procobjects
