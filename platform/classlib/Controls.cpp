#include "platform/classlib/Controls.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/Forms.h"
#include "platform/system/TextExtent.h"
#include <commctrl.h>
// Wine's uxtheme.h declares its functions without C linkage for C++.
extern "C" {
#include <uxtheme.h>
}
#include <algorithm>

WideText Widen(const std::string& s)
{
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string w(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), reinterpret_cast<wchar_t*>(w.data()), n);
    return WideText(std::move(w));
}

std::string Narrow(const wchar_t* w, int length)
{
    if (!w || length == 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, length, s.data(), n, nullptr, nullptr);
    if (length < 0 && !s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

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

HCURSOR CursorHandle(TCursor c)
{
    switch (c) {
    case crHourGlass: return LoadCursorA(nullptr, IDC_WAIT);
    case crHandPoint: return LoadCursorA(nullptr, IDC_HAND);
    default: return LoadCursorA(nullptr, IDC_ARROW);
    }
}

static TCursor LayoutCursor(const LayoutProperty& p)
{
    std::string id = LayoutIdent(p);
    if (id == "crDefault") return crDefault;
    if (id == "crArrow") return crArrow;
    if (id == "crHourGlass") return crHourGlass;
    if (id == "crHandPoint") return crHandPoint;
    LayoutFail(p, "unknown cursor " + id);
}

// ---- TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) delete components_.back();
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : components_)
        if (c->Name() == name) return c;
    return nullptr;
}

bool TComponent::SetProperty(const LayoutProperty&) { return false; }
bool TComponent::SetEvent(const std::string&, TNotifyEvent) { return false; }

// ---- TFont

CreateFontFunction TFont::SystemCreateFont = &::CreateFontIndirectW;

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
        font_.reset(SystemCreateFont(&lf));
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

// ---- TControl

void TControl::SetBounds(int left, int top, int width, int height)
{
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TControl::SetVisible(bool v)
{
    visible_ = v;
    Invalidate();
}

void TControl::SetEnabled(bool v)
{
    enabled_ = v;
    Invalidate();
}

void TControl::SetCaption(const std::string& utf8)
{
    caption_ = utf8;
    Invalidate();
}

void TControl::Click()
{
    if (onClick_) onClick_(this);
}

void TControl::ScaleBy(int num, int den)
{
    left_ = MulDiv(left_, num, den);
    top_ = MulDiv(top_, num, den);
    width_ = MulDiv(width_, num, den);
    height_ = MulDiv(height_, num, den);
    font_.SetHeight(MulDiv(font_.Height(), num, den));
}

void TControl::Invalidate() const
{
    if (parent_ && parent_->Handle()) {
        RECT r = BoundsRect();
        InvalidateRect(parent_->Handle(), &r, FALSE);
    }
}

bool TControl::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Left") left_ = LayoutInt(p);
    else if (n == "Top") top_ = LayoutInt(p);
    else if (n == "Width") width_ = LayoutInt(p);
    else if (n == "Height") height_ = LayoutInt(p);
    else if (n == "Visible") visible_ = LayoutBool(p);
    else if (n == "Enabled") enabled_ = LayoutBool(p);
    else if (n == "Cursor") cursor_ = LayoutCursor(p);
    else if (n == "Caption") caption_ = LayoutString(p);
    else if (n == "Color") color_ = LayoutColor(p);
    else if (n == "ShowHint" || n == "ParentFont") LayoutBool(p);  // no hints; fonts are always given
    else if (n == "Align") {
        std::string a = LayoutIdent(p);
        if (a == "alClient") align_ = alClient;
        else if (a == "alNone") align_ = alNone;
        else LayoutFail(p, "unknown alignment " + a);
    } else if (n.rfind("Font.", 0) == 0) return font_.SetProperty(n.substr(5), p);
    else return TComponent::SetProperty(p);
    return true;
}

bool TControl::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name != "OnClick") return false;
    onClick_ = std::move(handler);
    return true;
}

// ---- TWinControl

bool TWinControl::CanFocus() const
{
    return hwnd_ && tabStop_ && IsWindowVisible(hwnd_.get()) && IsWindowEnabled(hwnd_.get());
}

void TWinControl::SetFocus()
{
    if (hwnd_) ::SetFocus(hwnd_.get());
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (hwnd_) MoveWindow(hwnd_.get(), left, top, width, height, TRUE);
}

void TWinControl::SetVisible(bool v)
{
    visible_ = v;
    if (hwnd_) ShowWindow(hwnd_.get(), v ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool v)
{
    enabled_ = v;
    if (!hwnd_) return;
    // Disabled with the focus, the control would leave it to no window and the keys would go
    // nowhere until the next click: the form takes the focus instead.
    if (!v && parent_ && GetFocus() == hwnd_.get()) parent_->DefocusControls(this);
    EnableWindow(hwnd_.get(), v);
    if (v && parent_) parent_->ControlEnabled(this);
}

void TWinControl::SetCaption(const std::string& utf8)
{
    caption_ = utf8;
    if (hwnd_) SetWindowTextW(hwnd_.get(), Widen(utf8).c_str());
}

bool TWinControl::SetProperty(const LayoutProperty& p)
{
    if (p.name == "TabOrder") tabOrder_ = LayoutInt(p);
    else if (p.name == "TabStop") tabStop_ = LayoutBool(p);
    else return TControl::SetProperty(p);
    return true;
}

void TWinControl::Loaded()
{
    if (!parent_) throw EReadError("Control '" + Name() + "' has no parent window");
    DWORD style = WS_CHILD | WindowStyle() | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED) |
                  (tabStop_ ? WS_TABSTOP : 0);
    hwnd_.reset(CreateWindowExW(0, WindowClass(), Widen(caption_).c_str(), style, left_, top_, width_,
                                height_, parent_->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!hwnd_) throw EOutOfResources("Error creating window for '" + Name() + "'");
    // The classic look, with no visual styles: a name that matches no theme section. (Empty
    // names are refused by Wine, which then keeps its default theme on the control.)
    SetWindowTheme(hwnd_.get(), L" ", L" ");
    SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    HandleCreated();
}

// ---- TShape

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {}

void TShape::Paint(HDC dc) const
{
    static const int penStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
    UniquePen pen(CreatePen(penStyles[penStyle_], penWidth_, ColorToRGB(penColor_)));
    UniqueBrush brush(CreateSolidBrush(ColorToRGB(brushColor_)));
    if (!pen || !brush) return;
    SelectGuard sp(dc, pen.get());
    SelectGuard sb(dc, brush.get());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    // The pen is centred on the outline; keep all of it inside the control.
    int x = left_ + penWidth_ / 2;
    int y = top_ + penWidth_ / 2;
    int w = width_ - penWidth_ + 1;
    int h = height_ - penWidth_ + 1;
    if (penWidth_ == 0) {
        --w;
        --h;
    }
    Rectangle(dc, x, y, x + w, y + h);
}

bool TShape::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Pen.Color") penColor_ = LayoutColor(p);
    else if (n == "Pen.Width") penWidth_ = LayoutInt(p);
    else if (n == "Brush.Color") brushColor_ = LayoutColor(p);
    else if (n == "Brush.Style") {
        if (LayoutIdent(p) != "bsSolid") LayoutFail(p, "only bsSolid brushes");
    } else if (n == "Shape") {
        if (LayoutIdent(p) != "stRectangle") LayoutFail(p, "only stRectangle shapes");
    } else if (n == "Pen.Style") {
        static const char* names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
        std::string id = LayoutIdent(p);
        auto it = std::find(std::begin(names), std::end(names), id);
        if (it == std::end(names)) LayoutFail(p, "unknown pen style " + id);
        penStyle_ = static_cast<TPenStyle>(it - std::begin(names));
    } else {
        return TControl::SetProperty(p);
    }
    return true;
}

// ---- TImage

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

// ---- TLabel

namespace {
constexpr UINT kLabelTextFlags = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE;
}

void TLabel::Paint(HDC dc) const
{
    SelectGuard sf(dc, font_.Handle());
    SetTextColor(dc, ColorToRGB(font_.Color()));
    RECT r = BoundsRect();
    if (transparent_) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        UniqueBrush b(CreateSolidBrush(ColorToRGB(color_)));
        if (b) FillRect(dc, &r, b.get());
        SetBkMode(dc, TRANSPARENT);
    }
    WideText text = Widen(caption_);
    // Within the bounds, which hold all of the text's pixels (see AdjustBounds).
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kLabelTextFlags);
}

bool TLabel::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Transparent") transparent_ = LayoutBool(p);
    else if (p.name == "AutoSize") autoSize_ = LayoutBool(p);
    else return TControl::SetProperty(p);
    return true;
}

void TLabel::Loaded() { AdjustBounds(); }

void TLabel::SetCaption(const std::string& utf8)
{
    Invalidate();
    caption_ = utf8;
    AdjustBounds();
    Invalidate();
}

// The bounds are the text's measure widened to every pixel it sets; the label reacts to the mouse
// (click, cursor) in the part of them where the text shows.
void TLabel::AdjustBounds()
{
    if (!autoSize_) return;
    const WideText text = Widen(caption_);
    // One drawing gives both: the measure and where the text ends (see DrawnLineSize), which may
    // fall short of the measure; the label reacts only there.
    SIZE drawn;
    const SIZE line = DrawnLineSize(font_.Handle(), text, kLabelTextFlags, &drawn);
    width_ = drawn.cx;
    height_ = drawn.cy;
    hitWidth_ = std::min<int>(width_, line.cx);
}

RECT TLabel::HitRect() const
{
    if (!autoSize_) return BoundsRect();
    return RECT{left_, top_, left_ + hitWidth_, top_ + height_};
}

// ---- TButton

void TButton::Command(WORD code)
{
    // Wine's BM_CLICK notifies even for a disabled button; a disabled button is never pressed.
    if (code == BN_CLICKED && IsWindowEnabled(hwnd_.get())) Application.Guard([this] { Click(); });
}

// ---- TCheckBox

bool TCheckBox::Checked() const
{
    if (hwnd_) return SendMessageW(hwnd_.get(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TCheckBox::SetChecked(bool v)
{
    checked_ = v;
    if (hwnd_) SendMessageW(hwnd_.get(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Checked") checked_ = LayoutBool(p);
    else return TWinControl::SetProperty(p);
    return true;
}

void TCheckBox::HandleCreated()
{
    SendMessageW(hwnd_.get(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Command(WORD code)
{
    if (code == BN_CLICKED) Application.Guard([this] { Click(); });
}

HBRUSH TCheckBox::ControlColor(HDC dc)
{
    if (!brush_) brush_.reset(CreateSolidBrush(ColorToRGB(color_)));
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(color_));
    return brush_.get();
}

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { tabStop_ = false; }

const wchar_t* TProgressBar::WindowClass() const { return PROGRESS_CLASSW; }

void TProgressBar::HandleCreated()
{
    // The classic bar's sunken edge. When the bar was themed at its creation, Wine gives the edge
    // back once the theme is taken off, but does not make room for it.
    SetWindowLongW(hwnd_.get(), GWL_EXSTYLE, GetWindowLongW(hwnd_.get(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
    SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_.get(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(hwnd_.get(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

int TProgressBar::Position() const
{
    if (hwnd_) return static_cast<int>(SendMessageW(hwnd_.get(), PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(int v)
{
    position_ = std::clamp(v, min_, max_);
    if (hwnd_) SendMessageW(hwnd_.get(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetMax(int v)
{
    max_ = v;
    if (hwnd_) SendMessageW(hwnd_.get(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
}

void TProgressBar::SetMin(int v)
{
    min_ = v;
    if (hwnd_) SendMessageW(hwnd_.get(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
}

bool TProgressBar::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Min") min_ = LayoutInt(p);
    else if (p.name == "Max") max_ = LayoutInt(p);
    else if (p.name == "Position") position_ = LayoutInt(p);
    else return TWinControl::SetProperty(p);
    return true;
}

// ---- TTimer

SetTimerFunction TTimer::SystemSetTimer = &::SetTimer;

static const wchar_t kTimerClass[] = L"QZTimerWindow";

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    if (!GetClassInfoW(inst, kTimerClass, &wc)) {
        wc.lpfnWndProc = &TTimer::WindowProc;
        wc.hInstance = inst;
        wc.lpszClassName = kTimerClass;
        RegisterClassW(&wc);
    }
    hwnd_.reset(CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr));
    if (!hwnd_) throw EOutOfResources("Not enough timers available");
    SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer()
{
    if (hwnd_) {
        KillTimer(hwnd_.get(), 1);
        SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    }
}

LRESULT CALLBACK TTimer::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<TTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_TIMER && self) {
        // The guard keeps the handler's errors out of user32.
        if (self->enabled_ && self->onTimer_) Application.Guard([self] { self->onTimer_(self); });
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TTimer::Update()
{
    if (loading_) return;
    KillTimer(hwnd_.get(), 1);
    if (enabled_ && interval_ != 0 && onTimer_) {
        if (SystemSetTimer(hwnd_.get(), 1, interval_, nullptr) == 0)
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::SetEnabled(bool v)
{
    if (v == enabled_) return;
    enabled_ = v;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent e)
{
    onTimer_ = std::move(e);
    Update();
}

bool TTimer::SetProperty(const LayoutProperty& p)
{
    if (p.name == "Enabled") enabled_ = LayoutBool(p);
    else if (p.name == "Interval") {
        int v = LayoutInt(p);
        if (v < 0) LayoutFail(p, "negative interval");
        interval_ = static_cast<unsigned>(v);
    } else if (p.name == "Left" || p.name == "Top") LayoutInt(p);  // a place on the designer only
    else return TComponent::SetProperty(p);
    return true;
}

bool TTimer::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name != "OnTimer") return false;
    onTimer_ = std::move(handler);
    return true;
}

void TTimer::Loaded()
{
    loading_ = false;
    Update();
}
