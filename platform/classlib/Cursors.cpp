#include "platform/classlib/Cursors.h"

HCURSOR CursorHandle(TCursor c)
{
    switch (c) {
    case crHourGlass: return LoadCursorA(nullptr, IDC_WAIT);
    case crHandPoint: return LoadCursorA(nullptr, IDC_HAND);
    default: return LoadCursorA(nullptr, IDC_ARROW);
    }
}

TCursor LayoutCursor(const LayoutProperty& p)
{
    std::string id = LayoutIdent(p);
    if (id == "crDefault") return crDefault;
    if (id == "crArrow") return crArrow;
    if (id == "crHourGlass") return crHourGlass;
    if (id == "crHandPoint") return crHandPoint;
    LayoutFail(p, "unknown cursor " + id);
}
