#include "platform/classlib/Form.h"
#include "platform/classlib/EventGuard.h"
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/Exception.h"
#include "platform/system/ProgramIcon.h"
#include "platform/system/TaskWindows.h"
#include "platform/system/Text.h"
#include <algorithm>
#include <cctype>
#include <map>

namespace {

const wchar_t kFormClass[] = L"QZForm";

constexpr UINT WM_QZ_RELEASE = WM_APP + 0x100;

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The classes a layout may name.
using Factory = TComponent* (*)(TComponent*);
template <class T>
TComponent* Make(TComponent* owner)
{
    return new T(owner);
}
const std::map<std::string, Factory>& KnownClasses()
{
    static const std::map<std::string, Factory> classes = {
        {"TShape", &Make<TShape>},       {"TImage", &Make<TImage>},       {"TLabel", &Make<TLabel>},
        {"TButton", &Make<TButton>},     {"TCheckBox", &Make<TCheckBox>}, {"TProgressBar", &Make<TProgressBar>},
        {"TTimer", &Make<TTimer>},
    };
    return classes;
}

class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

}

TForm* FormFromHandle(HWND hwnd)
{
    wchar_t cls[32];
    if (!hwnd || !GetClassNameW(hwnd, cls, 32) || lstrcmpW(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm()
{
    if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    controls_.clear();
    activeControl_ = nullptr;
    focusToReturn_ = nullptr;
    pressed_ = nullptr;
    DestroyComponents();
    hwnd_.reset();
    if (TFormHost* host = InstalledFormHost()) host->FormDestroyed(this);
}

bool TForm::SetProperty(const LayoutProperty& p)
{
    const std::string& n = p.name;
    if (n == "Left") left_ = LayoutInt(p);
    else if (n == "Top") top_ = LayoutInt(p);
    else if (n == "ClientWidth") clientWidth_ = LayoutInt(p);
    else if (n == "ClientHeight") clientHeight_ = LayoutInt(p);
    else if (n == "Caption") caption_ = LayoutString(p);
    else if (n == "Color") color_ = LayoutColor(p);
    else if (n == "PixelsPerInch") {
        scaleDen_ = LayoutInt(p);
        if (scaleDen_ <= 0) LayoutFail(p, "must be positive");
    } else if (n == "TextHeight") LayoutInt(p);  // the designer's measure; fonts are given in full
    else if (n == "BorderStyle") {
        std::string v = LayoutIdent(p);
        if (v == "bsNone") borderStyle_ = bsNone;
        else if (v == "bsSingle") borderStyle_ = bsSingle;
        else LayoutFail(p, "unknown border style " + v);
    } else if (n == "Position") {
        std::string v = LayoutIdent(p);
        if (v == "poDesktopCenter") position_ = poDesktopCenter;
        else if (v == "poDesigned") position_ = poDesigned;
        else LayoutFail(p, "unknown position " + v);
    } else if (n.rfind("Font.", 0) == 0) return font_.SetProperty(n.substr(5), p);
    else return TComponent::SetProperty(p);
    return true;
}

void TForm::LoadLayout(const std::string& resource, const std::vector<FieldBinding>& fields,
                       const std::vector<Handler>& handlers)
{
    std::vector<std::uint8_t> bytes = LoadRcData(resource);
    LoadLayoutText(std::string(bytes.begin(), bytes.end()), resource, fields, handlers);
}

void TForm::LoadLayoutText(const std::string& text, const std::string& className,
                           const std::vector<FieldBinding>& fields, const std::vector<Handler>& handlers)
{
    LayoutNode root = ParseLayout(text);
    if (Upper(root.className) != Upper(className))
        throw EReadError("Layout of " + className + " describes " + root.className);
    SetName(root.name);

    auto bindEvent = [&](TComponent* target, const LayoutProperty& p) {
        std::string handler = LayoutIdent(p);
        auto it = std::find_if(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.first == handler; });
        if (it == handlers.end()) LayoutFail(p, "no handler " + handler + " in " + root.className);
        if (!target->SetEvent(p.name, it->second)) LayoutFail(p, "no such event of " + target->Name());
    };
    for (const LayoutProperty& p : root.properties) {
        if (p.name.rfind("On", 0) == 0) bindEvent(this, p);
        else if (!SetProperty(p)) LayoutFail(p, "unknown property of " + root.className);
    }

    std::vector<bool> bound(fields.size(), false);
    for (const LayoutNode& child : root.children) {
        auto cls = KnownClasses().find(child.className);
        if (cls == KnownClasses().end())
            throw EReadError("Error reading layout, line " + std::to_string(child.line) + ": class " +
                             child.className + " not found");
        if (!child.children.empty())
            throw EReadError("Error reading layout, line " + std::to_string(child.line) + ": " + child.name +
                             " cannot hold other components");
        if (FindComponent(child.name))
            throw EReadError("Error reading layout, line " + std::to_string(child.line) +
                             ": a component named " + child.name + " already exists");
        TComponent* c = cls->second(this);
        c->SetName(child.name);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            control->SetParent(this);
            controls_.push_back(control);
        }
        for (const LayoutProperty& p : child.properties) {
            if (p.name.rfind("On", 0) == 0) bindEvent(c, p);
            else if (!c->SetProperty(p)) LayoutFail(p, "unknown property of " + child.className);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != child.name) continue;
            if (!fields[i].assign(c))
                throw EReadError("Field " + child.name + " of " + root.className + " is not a " + child.className);
            bound[i] = true;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!bound[i]) throw EReadError("Field " + fields[i].name + " of " + root.className + " not found in layout");

    // Layouts are in pixels at PixelsPerInch; scale them to the system's.
    scaleNum_ = Screen.PixelsPerInch();
    if (scaleNum_ != scaleDen_) {
        clientWidth_ = MulDiv(clientWidth_, scaleNum_, scaleDen_);
        clientHeight_ = MulDiv(clientHeight_, scaleNum_, scaleDen_);
        font_.SetHeight(MulDiv(font_.Height(), scaleNum_, scaleDen_));
        for (TControl* c : controls_) c->ScaleBy(scaleNum_, scaleDen_);
    }
    AlignControls(clientWidth_, clientHeight_);

    CreateWindowHandle();
    for (TComponent* c : Components()) c->Loaded();

    // Child windows' z-order is their tab order.
    HWND after = HWND_TOP;
    for (TWinControl* w : TabList()) {
        SetWindowPos(w->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->Handle();
    }
}

void TForm::AlignControls(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    for (TControl* c : controls_)
        if (c->Align() == alClient) c->SetBounds(0, 0, width, height);
}

void TForm::CreateWindowHandle()
{
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(inst, kFormClass, &wc)) {
        wc.lpfnWndProc = &TForm::WindowProc;
        wc.hInstance = inst;
        wc.hCursor = nullptr;  // WM_SETCURSOR picks the cursor
        // Every window of the program shows its icon wherever a desktop shows one.
        wc.hIcon = ProgramIcon(false);
        wc.hIconSm = ProgramIcon(true);
        wc.lpszClassName = kFormClass;
        RegisterClassExW(&wc);
    }
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (borderStyle_ != bsNone) style |= WS_CAPTION | WS_SYSMENU;
    RECT r{0, 0, clientWidth_, clientHeight_};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // The first form, the main one, is owned by no window: a taskbar follows an open dialog's
    // owners to the window with the entry to name that entry active, and a chain ending at the
    // unmapped application window names none (a click on the entry then cannot minimize). From
    // its creation on, or the window system keeps the first owner in the window's hints.
    HWND owner = FormHost().MainForm() ? FormHost().Handle() : nullptr;
    hwnd_.reset(CreateWindowExW(0, kFormClass, Widen(caption_).c_str(), style, left_, top_, r.right - r.left,
                                r.bottom - r.top, owner, nullptr, inst, this));
    if (!hwnd_) throw EOutOfResources("Error creating window for " + Name());
}

LRESULT CALLBACK TForm::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->hwnd_) return DefWindowProcW(hwnd, msg, wp, lp);
    // Nothing may unwind into user32: an error (painting, say) goes to the error box and the
    // message counts as handled.
    LRESULT result = 0;
    GuardEvent([&] { result = self->Message(msg, wp, lp); });
    return result;
}

TWinControl* TForm::WinControlOf(HWND child) const
{
    if (!child) return nullptr;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Handle() == child) return w;
    return nullptr;
}

TGraphicControl* TForm::GraphicControlAt(POINT pt) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        auto* g = dynamic_cast<TGraphicControl*>(*it);
        if (!g || !g->Visible() || !g->Enabled()) continue;
        RECT r = g->HitRect();
        if (PtInRect(&r, pt)) return g;
    }
    return nullptr;
}

LRESULT TForm::Message(UINT msg, WPARAM wp, LPARAM lp)
{
    HWND hwnd = hwnd_.get();
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wp != kPlainAgainTimer) break;
        EndLayered();
        return 0;
    case WM_QUERYNEWPALETTE:
        return RealizeOwnPalette() ? TRUE : FALSE;
    case WM_PALETTECHANGED:
        // Another window's palette took the system palette's entries; our own change is done.
        if (reinterpret_cast<HWND>(wp) != hwnd) RealizeOwnPalette();
        return 0;
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED) AlignControls(LOWORD(lp), HIWORD(lp));
        break;
    case WM_LBUTTONDOWN: {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        pressed_ = GraphicControlAt(pt);
        if (pressed_) SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        TGraphicControl* c = pressed_;
        pressed_ = nullptr;
        if (GetCapture() == hwnd) ReleaseCapture();
        RECT r = c ? c->HitRect() : RECT{};
        if (c && PtInRect(&r, pt) && c->Enabled()) GuardEvent([c] { c->Click(); });
        return 0;
    }
    case WM_SETCURSOR: {
        if (Screen.Cursor() != crDefault) {
            ::SetCursor(CursorHandle(Screen.Cursor()));
            return TRUE;
        }
        if (reinterpret_cast<HWND>(wp) == hwnd && LOWORD(lp) == HTCLIENT) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            TGraphicControl* c = GraphicControlAt(pt);
            ::SetCursor(CursorHandle(c ? c->Cursor() : crDefault));
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (TWinControl* c = WinControlOf(reinterpret_cast<HWND>(lp))) c->Command(HIWORD(wp));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (TWinControl* c = WinControlOf(reinterpret_cast<HWND>(lp)))
            if (HBRUSH b = c->ControlColor(reinterpret_cast<HDC>(wp))) return reinterpret_cast<LRESULT>(b);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            if (TWinControl* c = WinControlOf(GetFocus())) activeControl_ = c;
        } else {
            FocusFirst();
        }
        return 0;
    case WM_SETFOCUS:
        // Back to the control that had it; when none has (it was disabled), the form keeps it.
        if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
        return 0;
    case WM_CLOSE:
        GuardEvent([this] { Close(); });
        return 0;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
        case SC_MAXIMIZE:
            return 0;  // the windows stay where they were placed
        case SC_MINIMIZE:
            FormHost().Minimize();
            return 0;
        default:
            break;
        }
        break;
    case WM_QZ_RELEASE:
        delete this;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HPALETTE TForm::Palette() const
{
    for (TControl* c : controls_)
        if (auto* g = dynamic_cast<TGraphicControl*>(c))
            if (HPALETTE p = g->Palette()) return p;
    return nullptr;
}

bool TForm::RealizeOwnPalette()
{
    HPALETTE palette = Palette();
    if (!palette) return false;
    WindowDc dc(hwnd_.get());
    PaletteScope realized(dc.get(), palette);
    // Other colours now stand behind the palette's indices: draw again with them.
    if (realized.Changed()) InvalidateRect(hwnd_.get(), nullptr, FALSE);
    return true;
}

void TForm::Paint()
{
    HWND hwnd = hwnd_.get();
    PaintScope ps(hwnd);
    // The memory DC gets the palette from the picture; the window's own DC needs it too, or the
    // copy below maps the picture to the system palette's colours.
    PaletteScope palette(ps.dc(), Palette());
    RECT client;
    GetClientRect(hwnd, &client);
    UniqueMemoryDc mem(CreateCompatibleDC(ps.dc()));
    UniqueBitmap bmp(CreateCompatibleBitmap(ps.dc(), client.right, client.bottom));
    if (!mem || !bmp) return;
    SelectGuard sb(mem.get(), bmp.get());
    UniqueBrush back(CreateSolidBrush(ColorToRGB(color_)));
    FillRect(mem.get(), &client, back.get());
    for (TControl* c : controls_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (g && g->Visible()) {
            SaveDC(mem.get());
            g->Paint(mem.get());
            RestoreDC(mem.get(), -1);
        }
    }
    BitBlt(ps.dc(), 0, 0, client.right, client.bottom, mem.get(), 0, 0, SRCCOPY);
}

std::vector<TWinControl*> TForm::TabList() const
{
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->TabStop()) list.push_back(w);
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

void TForm::FocusFirst()
{
    if (activeControl_ && activeControl_->CanFocus()) {
        activeControl_->SetFocus();
        return;
    }
    // The first activation starts at the first control in tab order; later, when the control
    // that had the focus cannot take it back, the form keeps it and Tab goes on from the start.
    if (!focusStarted_) {
        focusStarted_ = true;
        for (TWinControl* w : TabList()) {
            if (w->CanFocus()) {
                activeControl_ = w;
                w->SetFocus();
                return;
            }
        }
    }
    activeControl_ = nullptr;
    ::SetFocus(hwnd_.get());
}

void TForm::DefocusControls(TWinControl* from)
{
    // The control had the focus, so whichever was remembered as active is out of date too.
    activeControl_ = nullptr;
    focusToReturn_ = from;
    if (hwnd_) ::SetFocus(hwnd_.get());
}

void TForm::ControlEnabled(TWinControl* control)
{
    if (control != focusToReturn_) return;
    focusToReturn_ = nullptr;
    if (!hwnd_ || !control->CanFocus()) return;
    // As the user left it: the key that pressed "Optimize..." presses it again once it can be.
    if (GetFocus() == hwnd_.get()) {
        activeControl_ = control;
        control->SetFocus();
    } else if (GetActiveWindow() != hwnd_.get() && !activeControl_) {
        // Another window has the input (a dialog, a box, another program): the control gets the
        // focus when this form is active again.
        activeControl_ = control;
    }
}

void TForm::SelectNext(bool forward)
{
    std::vector<TWinControl*> list = TabList();
    list.erase(std::remove_if(list.begin(), list.end(), [](TWinControl* w) { return !w->CanFocus(); }), list.end());
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), WinControlOf(GetFocus()));
    std::size_t n = list.size();
    std::size_t i;
    if (it == list.end()) i = forward ? 0 : n - 1;
    else i = (static_cast<std::size_t>(it - list.begin()) + (forward ? 1 : n - 1)) % n;
    activeControl_ = list[i];
    list[i]->SetFocus();
}

bool TForm::DialogKey(HWND, WPARAM vk)
{
    if (vk == VK_TAB) {
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    if (vk == VK_RETURN) {
        auto* b = dynamic_cast<TButton*>(WinControlOf(GetFocus()));
        if (b && IsWindowEnabled(b->Handle())) {
            SendMessageW(b->Handle(), BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

bool TForm::Visible() const { return hwnd_ && IsWindowVisible(hwnd_.get()); }

void TForm::PlaceOnDesktop()
{
    if (position_ != poDesktopCenter) return;
    RECT r;
    GetWindowRect(hwnd_.get(), &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    // The desktop spans every monitor.
    int x = std::max(0, (Screen.DesktopWidth() - w) / 2);
    int y = std::max(0, (Screen.DesktopHeight() - h) / 2);
    left_ = x;
    top_ = y;
    SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show()
{
    // Hidden while maximized (a minimize hides the forms), it keeps WS_MAXIMIZE; SW_SHOWNORMAL
    // would give it its normal size back.
    ShowAs(IsZoomed(hwnd_.get()) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void TForm::ShowMaximized()
{
    ShowAs(SW_SHOWMAXIMIZED);
}

void TForm::ShowAs(int showCommand)
{
    if (!placed_) {
        PlaceOnDesktop();
        placed_ = true;
    }
    if (FormHost().MainForm() == this) {
        // While it shows, the main form carries the program's taskbar entry: the application
        // window stays unmapped then, so that no task switcher offers that empty window.
        // A taskbar's minimize of that entry reaches the form only with a minimize box.
        const LONG_PTR ex = GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE);
        if (!(ex & WS_EX_APPWINDOW)) SetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE, ex | WS_EX_APPWINDOW);
        const LONG_PTR style = GetWindowLongPtrW(hwnd_.get(), GWL_STYLE);
        if (!(style & WS_MINIMIZEBOX)) SetWindowLongPtrW(hwnd_.get(), GWL_STYLE, style | WS_MINIMIZEBOX);
    }
    HWND hwnd = hwnd_.get();
    if (IsWindowVisible(hwnd)) {
        ShowWindow(hwnd, showCommand);
        SetForegroundWindow(hwnd);
        UpdateWindow(hwnd);
        return;
    }
    // A layered window reaches the screen only once its attributes are set (on Windows, and Wine
    // maps its X window only then). Shown, focused and painted before that, the window appears
    // with its content, never blank while its first focus and paint are still running.
    KillTimer(hwnd, kPlainAgainTimer);
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~WS_EX_LAYERED;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);  // a fresh layered state, not the one of a last showing
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    // Maximized here, not after the map: maximized once on the screen, it raced the window
    // manager's late answer to the map at the normal size, which could shrink it back.
    ShowWindow(hwnd, showCommand);
    SetForegroundWindow(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA);
    // A plain window again a little later: dropping the style calls for a repaint, which done now
    // would hold back the program's answer to the X server's first expose.
    SetTimer(hwnd, kPlainAgainTimer, 250, nullptr);
}

void TForm::EndLayered()
{
    HWND hwnd = hwnd_.get();
    KillTimer(hwnd, kPlainAgainTimer);
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    if (!(ex & WS_EX_LAYERED)) return;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    // Windows asks for a redraw once the layered style goes.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::Hide()
{
    ShowWindow(hwnd_.get(), SW_HIDE);
    EndLayered();
}

int TForm::ShowModal()
{
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture()) ReleaseCapture();
    HWND previous = GetActiveWindow();
    // Owned by the window it is opened from, the window manager keeps it above that one whatever
    // the user clicks; still owned, it has no taskbar button of its own.
    SetWindowLongPtrW(hwnd_.get(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(FormHost().ModalOwner()));
    std::vector<HWND> disabled = DisableTaskWindows(hwnd_.get());
    modal_ = true;
    modalResult_ = mrNone;
    struct Restore {
        TForm* form;
        std::vector<HWND>& disabled;
        HWND previous;
        ~Restore()
        {
            EnableTaskWindows(disabled);
            form->Hide();
            form->modal_ = false;
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } restore{this, disabled, previous};
    Show();
    while (modalResult_ == mrNone) {
        FormHost().HandleMessage();
        if (FormHost().Terminated()) modalResult_ = mrCancel;
    }
    return modalResult_;
}

void TForm::Close()
{
    if (modal_) modalResult_ = mrCancel;
    else if (FormHost().MainForm() == this) FormHost().Terminate();
    else Hide();
}

void TForm::Release()
{
    releasing_ = true;
    PostMessageW(hwnd_.get(), WM_QZ_RELEASE, 0, 0);
}
