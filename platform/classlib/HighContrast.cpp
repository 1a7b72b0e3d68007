#include "platform/classlib/HighContrast.h"
#include "platform/system/SystemCalls.h"

bool HighContrastOn() { return SystemCalls().highContrastOn(); }

COLORREF SchemeColor(TColor layoutColor, int systemIndex)
{
    return HighContrastOn() ? GetSysColor(systemIndex) : ColorToRGB(layoutColor);
}
