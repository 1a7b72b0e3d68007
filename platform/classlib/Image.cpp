#include "platform/classlib/Image.h"
#include "platform/classlib/Exception.h"
#include <string>

void TImage::Paint(HDC dc) const
{
    if (picture_.Empty()) return;
    const RECT at{left_, top_, left_ + MulDiv(picture_.Width(), scaleNum_, scaleDen_),
                  top_ + MulDiv(picture_.Height(), scaleNum_, scaleDen_)};
    picture_.StretchDraw(dc, at);
}

void TImage::ScaleBy(int num, int den)
{
    TGraphicControl::ScaleBy(num, den);
    scaleNum_ = num;
    scaleDen_ = den;
}

bool TImage::SetProperty(const LayoutProperty& p)
{
    if (p.name == "AutoSize") autoSize_ = LayoutBool(p);
    else if (p.name == "Picture.Resource") {
        // A picture that cannot be read is an error of the layout: say where, keep the kind.
        const std::string where = "Error reading layout, line " + std::to_string(p.line) + ": picture of " +
                                  Name() + ": ";
        try {
            std::vector<std::uint8_t> stream = LoadRcData(LayoutString(p));
            picture_.LoadFromStream(stream.data(), stream.size());
        } catch (const EInvalidGraphic& e) {
            throw EInvalidGraphic(where + e.Message());
        } catch (const EReadError& e) {
            throw EReadError(where + e.Message());
        }
    } else if (p.name == "Transparent" || p.name == "Stretch" || p.name == "Center") {
        if (LayoutBool(p)) LayoutFail(p, "not supported");
    } else {
        return TControl::SetProperty(p);
    }
    return true;
}

void TImage::Loaded()
{
    if (autoSize_ && !picture_.Empty()) {
        width_ = MulDiv(picture_.Width(), scaleNum_, scaleDen_);
        height_ = MulDiv(picture_.Height(), scaleNum_, scaleDen_);
    }
}
