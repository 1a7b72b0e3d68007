#pragma once
// Counts of what this process holds, for leak tests: GDI objects, USER objects and open
// registry key handles, taken the same way before and after a workload.
//
// GDI and USER objects are counted by GetGuiResources, the documented call, wherever it answers.
// Wine 8 leaves it unimplemented (0, ERROR_CALL_NOT_IMPLEMENTED), so under Wine the counts come
// from what the process can see instead, for Winelib and Windows programs alike: the in-use
// entries of Wine's GDI handle table (undocumented: a PEB field at a fixed offset; 32-bit Wine
// has none, and there GDI objects are not counted at all), and the USER handles (windows, menus,
// icons and cursors) that answer as this process's. Registry keys are counted by asking every
// possible handle value whether it is a key, which sees keys opened through any path.
#include "support/gtest.h"
#include <windows.h>
#include <winternl.h>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace procobjects {

struct Counts {
    int gdi = 0;  // -1 where the platform gives no count (ExpectNothingLeft then skips, saying so)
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

// Fallback for Wine, which answers GetGuiResources with nothing: the layout of one entry of
// Wine's GDI handle table, which the PEB points to (24 bytes on 64 bits).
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

// Where the GDI count of this process comes from.
enum class GdiCount { GuiResources, WineHandleTable, None };

inline GdiCount GdiCountSource()
{
    if (GuiResources(kGdiObjects) >= 0) return GdiCount::GuiResources;
    return GdiHandleTable() ? GdiCount::WineHandleTable : GdiCount::None;
}

// Said wherever a GDI check is skipped.
constexpr const char* kGdiNotCounted =
    "this platform gives the process no count of its GDI objects (neither GetGuiResources nor "
    "Wine's GDI handle table): GDI objects not checked here; registry key handles and USER "
    "objects were";

inline int GdiObjects()
{
    if (int n = GuiResources(kGdiObjects); n >= 0) return n;
    // Wine's table, the fallback.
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

inline Counts Take()
{
    Counts c;
    c.gdi = GdiObjects();
    c.user = UserObjects();
    c.registryKeys = RegistryKeyHandles();
    return c;
}

// The leak check: the process holds what it held at `before`. Where GDI objects are not counted
// the case is marked skipped with the reason, after the other two counts have been compared, so
// that no run passes a GDI check it did not make.
inline void ExpectNothingLeft(const Counts& before, const std::string& what = "")
{
    const Counts after = Take();
    EXPECT_EQ(before.registryKeys, after.registryKeys) << what << ": registry key handles " << after;
    EXPECT_EQ(before.user, after.user) << what << ": USER objects " << after;
    if (before.gdi < 0 || after.gdi < 0) GTEST_SKIP() << kGdiNotCounted;
    EXPECT_EQ(before.gdi, after.gdi) << what << ": GDI objects " << after;
}

}  // namespace procobjects
