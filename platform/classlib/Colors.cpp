#include "platform/classlib/Colors.h"

COLORREF ColorToRGB(TColor c)
{
    if (c < 0) return GetSysColor(c & 0xFF);
    return static_cast<COLORREF>(c);
}

TColor LayoutColor(const LayoutProperty& p)
{
    if (p.value.kind == LayoutValue::Kind::Integer) return LayoutInt(p);
    static const struct {
        const char* name;
        TColor color;
    } names[] = {{"clBtnFace", clBtnFace}, {"clWindowText", clWindowText}, {"clWindow", clWindow},
                 {"clBlack", clBlack},     {"clBlue", clBlue},             {"clSilver", clSilver},
                 {"clWhite", clWhite}};
    std::string id = LayoutIdent(p);
    for (const auto& n : names)
        if (id == n.name) return n.color;
    LayoutFail(p, "unknown colour " + id);
}
