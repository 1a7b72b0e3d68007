#pragma once
#include "platform/classlib/GraphicControl.h"
#include <windows.h>

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    void Paint(HDC dc) const override;
    bool SetProperty(const LayoutProperty& p) override;
    TColor PenColor() const { return penColor_; }
    TPenStyle PenStyle() const { return penStyle_; }
    int PenWidth() const { return penWidth_; }
    TColor BrushColor() const { return brushColor_; }

private:
    TColor penColor_ = clBlack;
    TPenStyle penStyle_ = psSolid;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
};
