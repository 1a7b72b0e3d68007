/*
 * Loads the executable's own icon at the system's metric sizes; callers must not destroy it.
 */
#include "platform/system/ProgramIcon.h"

HICON ProgramIcon(bool smallOne)
{
    const int cx = GetSystemMetrics(smallOne ? SM_CXSMICON : SM_CXICON);
    const int cy = GetSystemMetrics(smallOne ? SM_CYSMICON : SM_CYICON);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, cx, cy, LR_SHARED));
}
