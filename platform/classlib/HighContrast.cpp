#include "platform/classlib/HighContrast.h"

namespace {

bool SystemHighContrastOn()
{
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof(hc);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

}

bool (*HighContrastOn)() = &SystemHighContrastOn;

COLORREF SchemeColor(TColor layoutColor, int systemIndex)
{
    return HighContrastOn() ? GetSysColor(systemIndex) : ColorToRGB(layoutColor);
}
