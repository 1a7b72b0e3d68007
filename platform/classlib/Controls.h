#pragma once
#include "platform/system/Handles.h"
#include "platform/classlib/Layout.h"
#include "platform/classlib/Picture.h"
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TForm;

// Colours: 0x00BBGGRR, or a system colour (clSystemColor | COLOR_xxx index).
using TColor = std::int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
COLORREF ColorToRGB(TColor c);
// A colour property: a number or a clXxx name.
TColor LayoutColor(const LayoutProperty& p);

// Cursors, as the class library numbers them.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;
HCURSOR CursorHandle(TCursor c);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A component owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;
    // Destroys the owned components, last created first.
    void DestroyComponents();

    // Sets one stored property while the layout is read; false when the class has no such property.
    virtual bool SetProperty(const LayoutProperty& p);
    // Binds an event (OnClick, OnTimer) to a handler; false when the class has no such event.
    virtual bool SetEvent(const std::string& name, TNotifyEvent handler);
    // Called for every component once its form's layout is read and scaled.
    virtual void Loaded() {}

private:
    std::string name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

using CreateFontFunction = HFONT(WINAPI*)(const LOGFONTW*);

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
    // The CreateFontIndirect the fonts call; tests may point it elsewhere to make it fail.
    static CreateFontFunction SystemCreateFont;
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

enum TAlign { alNone, alClient };

// Anything with a place on a form.
class TControl : public TComponent {
public:
    using TComponent::TComponent;

    TForm* Parent() const { return parent_; }
    void SetParent(TForm* f) { parent_ = f; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& utf8);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor Color() const { return color_; }
    TAlign Align() const { return align_; }
    int TabOrder() const { return tabOrder_; }

    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent e) { onClick_ = std::move(e); }
    // What a click on the control does: its OnClick.
    virtual void Click();

    virtual bool IsWindowed() const { return false; }
    // Scales place, size and font by num/den (system DPI over 96).
    virtual void ScaleBy(int num, int den);
    // Repaints the control's area of its form.
    void Invalidate() const;

    bool SetProperty(const LayoutProperty& p) override;
    bool SetEvent(const std::string& name, TNotifyEvent handler) override;

protected:
    TForm* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true;
    TCursor cursor_ = crDefault;
    std::string caption_;
    TFont font_;
    TColor color_ = clBtnFace;
    TAlign align_ = alNone;
    int tabOrder_ = -1;
    TNotifyEvent onClick_;
};

// A control painted by its form, in creation order (later on top).
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    virtual void Paint(HDC dc) const = 0;
    // The palette its painting needs on a palette display, or null.
    virtual HPALETTE Palette() const { return nullptr; }
    // Where the control takes clicks and sets the cursor: its bounds, or the part of them that
    // shows it.
    virtual RECT HitRect() const { return BoundsRect(); }
};

// A control that is a child window of a standard class.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    HWND Handle() const { return hwnd_.get(); }
    bool IsWindowed() const override { return true; }
    bool TabStop() const { return tabStop_; }
    bool CanFocus() const;
    void SetFocus();
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetCaption(const std::string& utf8) override;
    void Loaded() override;
    bool SetProperty(const LayoutProperty& p) override;
    // A WM_COMMAND notification from the child window.
    virtual void Command(WORD /*code*/) {}
    // The brush for WM_CTLCOLORxxx, or null for the system's.
    virtual HBRUSH ControlColor(HDC /*dc*/) { return nullptr; }

protected:
    virtual const wchar_t* WindowClass() const = 0;
    virtual DWORD WindowStyle() const = 0;
    virtual void HandleCreated() {}
    UniqueWindow hwnd_;
    bool tabStop_ = true;
};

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
    bool AutoSize() const { return autoSize_; }

private:
    TPicture picture_;
    bool autoSize_ = false;
    int scaleNum_ = 1, scaleDen_ = 1;
};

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

private:
    void AdjustBounds();
    int hitWidth_ = 0;
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    void Command(WORD code) override;

protected:
    const wchar_t* WindowClass() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override { return BS_PUSHBUTTON; }
};

// A two-state check box; its Color paints its background.
class TCheckBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    bool Checked() const;
    void SetChecked(bool v);
    bool SetProperty(const LayoutProperty& p) override;
    void Command(WORD code) override;
    HBRUSH ControlColor(HDC dc) override;

protected:
    const wchar_t* WindowClass() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override { return BS_AUTOCHECKBOX; }
    void HandleCreated() override;

private:
    bool checked_ = false;
    UniqueBrush brush_;
};

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMax(int v);
    void SetMin(int v);
    // Read back from the native control.
    int Position() const;
    void SetPosition(int v);
    bool SetProperty(const LayoutProperty& p) override;

protected:
    const wchar_t* WindowClass() const override;
    DWORD WindowStyle() const override { return 0; }
    void HandleCreated() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};

using SetTimerFunction = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC);

// A window timer; its ticks arrive as window messages through whichever message loop runs.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    // Arming raises EOutOfResources "Not enough timers available" when the system refuses.
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent e);
    bool SetProperty(const LayoutProperty& p) override;
    bool SetEvent(const std::string& name, TNotifyEvent handler) override;
    void Loaded() override;

    // The SetTimer the timers call; tests may point it elsewhere to make arming fail.
    static SetTimerFunction SystemSetTimer;

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Update();
    UniqueWindow hwnd_;
    bool enabled_ = true;
    bool loading_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
};
