#include "platform/classlib/Font.h"
#include "platform/classlib/Exception.h"
#include "platform/system/SystemCalls.h"
#include "platform/system/Text.h"

HFONT TFont::Handle() const
{
    if (!font_) {
        LOGFONTW lf{};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) != 0;
        lf.lfUnderline = (style_ & fsUnderline) != 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) != 0;
        lf.lfCharSet = static_cast<BYTE>(charset_);
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH;
        lstrcpynW(lf.lfFaceName, Widen(name_).c_str(), LF_FACESIZE);
        font_.reset(SystemCalls().createFont(&lf));
        if (!font_) throw EOutOfResources("Out of system resources");
    }
    return font_.get();
}

bool TFont::SetProperty(const std::string& name, const LayoutProperty& p)
{
    if (name == "Name") SetName(LayoutString(p));
    else if (name == "Height") SetHeight(LayoutInt(p));
    else if (name == "Color") SetColor(LayoutColor(p));
    else if (name == "Charset") {
        std::string id = LayoutIdent(p);
        if (id == "ANSI_CHARSET") SetCharset(ANSI_CHARSET);
        else if (id == "DEFAULT_CHARSET") SetCharset(DEFAULT_CHARSET);
        else LayoutFail(p, "unknown character set " + id);
    } else if (name == "Style") {
        unsigned style = 0;
        for (const std::string& s : LayoutSet(p)) {
            if (s == "fsBold") style |= fsBold;
            else if (s == "fsItalic") style |= fsItalic;
            else if (s == "fsUnderline") style |= fsUnderline;
            else if (s == "fsStrikeOut") style |= fsStrikeOut;
            else LayoutFail(p, "unknown font style " + s);
        }
        SetStyle(style);
    } else {
        return false;
    }
    return true;
}
