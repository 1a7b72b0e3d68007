#include "platform/classlib/HighContrast.h"
#include "platform/system/SystemCalls.h"
#include <cmath>

namespace {

// Relative luminance, as contrast for legible text is measured.
double Luminance(COLORREF c)
{
    const auto linear = [](BYTE v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

// 4.5:1 against white, what body text needs to be read.
bool ReadsOnWhite(COLORREF text) { return 1.05 / (Luminance(text) + 0.05) >= 4.5; }

}

bool HighContrastOn() { return SystemCalls().highContrastOn(); }

bool SchemeColoursOn() { return HighContrastOn() || !ReadsOnWhite(GetSysColor(COLOR_WINDOWTEXT)); }

COLORREF SchemeColor(TColor layoutColor, int systemIndex)
{
    return SchemeColoursOn() ? GetSysColor(systemIndex) : ColorToRGB(layoutColor);
}
