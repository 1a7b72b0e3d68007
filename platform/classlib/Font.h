#pragma once
#include "platform/system/Handles.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Layout.h"
#include <windows.h>
#include <string>

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font description with its GDI font, made when first needed.
class TFont {
public:
    const std::string& Name() const { return name_; }
    int Height() const { return height_; }
    unsigned Style() const { return style_; }
    TColor Color() const { return color_; }
    int Charset() const { return charset_; }
    void SetName(const std::string& v) { name_ = v; font_.reset(); }
    void SetHeight(int v) { height_ = v; font_.reset(); }
    void SetStyle(unsigned v) { style_ = v; font_.reset(); }
    void SetColor(TColor v) { color_ = v; }
    void SetCharset(int v) { charset_ = v; font_.reset(); }
    // Raises EOutOfResources when the system makes no font.
    HFONT Handle() const;
    // Font.Name, Font.Height, Font.Style, Font.Color, Font.Charset (name without "Font.").
    bool SetProperty(const std::string& name, const LayoutProperty& p);

private:
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    unsigned style_ = 0;
    TColor color_ = clWindowText;
    int charset_ = DEFAULT_CHARSET;
    mutable UniqueFont font_;
};
