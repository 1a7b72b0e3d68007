#pragma once
#include "platform/classlib/GraphicControl.h"
#include <windows.h>
#include <string>

// A transparent text that sizes itself to its caption.
class TLabel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc) const override;
    bool SetProperty(const LayoutProperty& p) override;
    void Loaded() override;
    void SetCaption(const std::string& utf8) override;
    bool Transparent() const { return transparent_; }
    // From its left to where its text's pixels or pen end, by its height.
    RECT HitRect() const override;
    // The width the layout gave its own caption (measured on Windows), which a bold drawn as
    // Wine's is spread to; 0 once the caption is another.
    int LayoutWidth() const { return layoutWidth_; }

private:
    void AdjustBounds();
    int hitWidth_ = 0;
    int layoutWidth_ = 0;
    bool autoSize_ = true;
    bool transparent_ = false;
};
