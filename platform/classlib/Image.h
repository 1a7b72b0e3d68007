#pragma once
#include "platform/classlib/GraphicControl.h"
#include "platform/classlib/Picture.h"
#include <windows.h>

// A picture at its place. At another DPI than the layout's the picture is drawn at its scaled
// size, smoothly stretched, so that what it shows stays where the layout has it.
class TImage : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc) const override;
    HPALETTE Palette() const override { return Visible() ? picture_.Palette() : nullptr; }
    bool SetProperty(const LayoutProperty& p) override;
    void ScaleBy(int num, int den) override;
    void Loaded() override;
    TPicture& Picture() { return picture_; }

private:
    TPicture picture_;
    bool autoSize_ = false;
    int scaleNum_ = 1, scaleDen_ = 1;
};
