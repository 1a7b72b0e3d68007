#include "platform/classlib/Forms.h"
#include "platform/classlib/MessageBoxFit.h"
#include "platform/classlib/Runtime.h"
#include <commctrl.h>
#include <algorithm>
#include <map>

TApplication Application;
TScreen Screen;

namespace {

const wchar_t kFormClass[] = L"QZForm";
const wchar_t kApplicationClass[] = L"TApplication";
constexpr UINT WM_QZ_RELEASE = WM_APP + 0x100;

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The program's icon at the sizes the desktop shows a window's icon in (the task switcher, a
// taskbar), taken from MAINICON's images; loaded once and kept by the system.
HICON ProgramIcon(bool smallOne)
{
    const int cx = GetSystemMetrics(smallOne ? SM_CXSMICON : SM_CXICON);
    const int cy = GetSystemMetrics(smallOne ? SM_CYSMICON : SM_CYICON);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, cx, cy, LR_SHARED));
}

TForm* FormFromHandle(HWND hwnd)
{
    wchar_t cls[32];
    if (!hwnd || !GetClassNameW(hwnd, cls, 32) || lstrcmpW(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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

// ---- TForm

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
    Application.FormDestroyed(this);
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
    HWND owner = Application.MainForm() ? Application.Handle() : nullptr;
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
    Application.Guard([&] { result = self->Message(msg, wp, lp); });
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
        if (c && PtInRect(&r, pt) && c->Enabled()) Application.Guard([c] { c->Click(); });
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
        Application.Guard([this] { Close(); });
        return 0;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
        case SC_MAXIMIZE:
            return 0;  // the windows stay where they were placed
        case SC_MINIMIZE:
            Application.Minimize();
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
    if (!placed_) {
        PlaceOnDesktop();
        placed_ = true;
    }
    if (Application.MainForm() == this) {
        // While it shows, the main form carries the program's taskbar entry: the application
        // window stays unmapped then, so that no task switcher offers that empty window.
        // A taskbar's minimize of that entry reaches the form only with a minimize box.
        const LONG_PTR ex = GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE);
        if (!(ex & WS_EX_APPWINDOW)) SetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE, ex | WS_EX_APPWINDOW);
        const LONG_PTR style = GetWindowLongPtrW(hwnd_.get(), GWL_STYLE);
        if (!(style & WS_MINIMIZEBOX)) SetWindowLongPtrW(hwnd_.get(), GWL_STYLE, style | WS_MINIMIZEBOX);
    }
    ShowWindow(hwnd_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_.get());
    UpdateWindow(hwnd_.get());
}

void TForm::Hide() { ShowWindow(hwnd_.get(), SW_HIDE); }

int TForm::ShowModal()
{
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture()) ReleaseCapture();
    HWND previous = GetActiveWindow();
    // Owned by the window it is opened from, the window manager keeps it above that one whatever
    // the user clicks; still owned, it has no taskbar button of its own.
    SetWindowLongPtrW(hwnd_.get(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application.ModalOwner()));
    std::vector<HWND> disabled = Application.DisableTaskWindows(hwnd_.get());
    modal_ = true;
    modalResult_ = mrNone;
    struct Restore {
        TForm* form;
        std::vector<HWND>& disabled;
        HWND previous;
        ~Restore()
        {
            TApplication::EnableTaskWindows(disabled);
            form->Hide();
            form->modal_ = false;
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } restore{this, disabled, previous};
    Show();
    while (modalResult_ == mrNone) {
        Application.HandleMessage();
        if (Application.Terminated()) modalResult_ = mrCancel;
    }
    return modalResult_;
}

void TForm::Close()
{
    if (modal_) modalResult_ = mrCancel;
    else if (Application.MainForm() == this) Application.Terminate();
    else Hide();
}

void TForm::Release()
{
    releasing_ = true;
    PostMessageW(hwnd_.get(), WM_QZ_RELEASE, 0, 0);
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) { InstallUnhandledErrorReport(); }

TApplication::~TApplication()
{
    DestroyComponents();
}

void TApplication::Initialize()
{
    // The layouts scale by the system DPI themselves. Looked up: Windows XP has no such call (and
    // no DPI virtualisation to opt out of); the manifest says dpiAware as well.
    using SetDpiAware = BOOL(WINAPI*)();
    if (auto setDpiAware = reinterpret_cast<SetDpiAware>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
        setDpiAware();
    // The progress bar is the only common control; the standard classes are user32's own, and
    // asking for them fails on common controls 5.8.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&icc)) throw EOutOfResources("Error initializing the common controls");
    EnsureTahoma();
    Handle();
}

HWND TApplication::Handle()
{
    if (!hwnd_) {
        HINSTANCE inst = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (!GetClassInfoExW(inst, kApplicationClass, &wc)) {
            wc.lpfnWndProc = &TApplication::WindowProc;
            wc.hInstance = inst;
            wc.hIcon = ProgramIcon(false);
            wc.hIconSm = ProgramIcon(true);
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = kApplicationClass;
            RegisterClassExW(&wc);
        }
        // No size: it shows nothing but its taskbar button.
        hwnd_.reset(CreateWindowExW(0, kApplicationClass, Widen(title_).c_str(),
                                    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                    GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                    nullptr, nullptr, inst, nullptr));
        if (!hwnd_) throw EOutOfResources("Error creating window");
    }
    return hwnd_.get();
}

void TApplication::SetTitle(const std::string& utf8)
{
    title_ = utf8;
    if (hwnd_) SetWindowTextW(hwnd_.get(), Widen(title_).c_str());
}

LRESULT CALLBACK TApplication::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // As a form's: nothing unwinds into user32.
    LRESULT result = 0;
    Application.Guard([&] { result = Message(hwnd, msg, wp, lp); });
    return result;
}

LRESULT TApplication::Message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
            Application.Minimize();
            return 0;
        case SC_RESTORE:
            Application.Restore();
            return 0;
        case SC_CLOSE:
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
        break;
    case WM_SIZE:
        if (wp == SIZE_RESTORED && !Application.hiddenByMinimize_.empty()) Application.Restore();
        break;
    case WM_CLOSE:
        // The taskbar button's close closes the main form, which ends the application.
        if (Application.mainForm_) Application.Guard([] { Application.mainForm_->Close(); });
        else Application.Terminate();
        return 0;
    case WM_ACTIVATE:
        // The application window only carries the taskbar button: hand activation to a form.
        if (LOWORD(wp) != WA_INACTIVE && !IsIconic(hwnd)) {
            HWND popup = GetLastActivePopup(hwnd);
            if (popup && popup != hwnd && IsWindowVisible(popup) && IsWindowEnabled(popup)) SetActiveWindow(popup);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int TApplication::StartShowCommand() const
{
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    GetStartupInfoW(&si);
    return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
}

void TApplication::Run()
{
    if (mainForm_) {
        int show = StartShowCommand();
        if (show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE || show == SW_MINIMIZE) {
            // A minimized start: the taskbar button only; the main form shows on restore.
            ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
            if (!IsIconic(Handle())) ShowWindow(Handle(), SW_MINIMIZE);
            hiddenByMinimize_ = {mainForm_->Handle()};
        } else {
            mainForm_->Show();
            if (show == SW_SHOWMAXIMIZED) ShowWindow(mainForm_->Handle(), SW_SHOWMAXIMIZED);
        }
    }
    while (!terminated_) HandleMessage();
    Shutdown();
}

int TApplication::Execute(const std::function<void()>& program)
{
    std::string message;
    try {
        program();
        return 0;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // Nothing half-made stays on the screen behind the box, and the box belongs to no form.
    DestroyComponents();
    ReportFatalError(message, true);
    Shutdown();
    return kUnhandledErrorExitCode;
}

void TApplication::Shutdown()
{
    DestroyComponents();
    hwnd_.reset();
}

void TApplication::ProcessOne(MSG& msg)
{
    if (msg.message == WM_KEYDOWN) {
        if (TForm* f = FormFromHandle(GetAncestor(msg.hwnd, GA_ROOT)))
            if (f->DialogKey(msg.hwnd, msg.wParam)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool TApplication::HandleMessage()
{
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) terminated_ = true;
        else ProcessOne(msg);
    } else {
        WaitMessage();
    }
    return !terminated_;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        ProcessOne(msg);
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::Minimized() const { return hwnd_ && IsIconic(hwnd_.get()); }

void TApplication::Minimize()
{
    HWND app = Handle();
    if (IsIconic(app)) return;
    hiddenByMinimize_.clear();
    for (TComponent* c : Components()) {
        auto* f = dynamic_cast<TForm*>(c);
        if (f && f->Visible()) hiddenByMinimize_.push_back(f->Handle());
    }
    if (mainForm_ && mainForm_->Visible()) {
        RECT from, to;
        GetWindowRect(mainForm_->Handle(), &from);
        GetWindowRect(app, &to);
        DrawAnimatedRects(app, 3 /* IDANI_CAPTION */, &from, &to);
    }
    for (HWND h : hiddenByMinimize_) ShowWindow(h, SW_HIDE);
    // The application window is mapped only now, iconic: the taskbar entry while the forms are
    // hidden.
    ShowWindow(app, SW_SHOWMINNOACTIVE);
    if (!IsIconic(app)) ShowWindow(app, SW_MINIMIZE);
}

void TApplication::Restore()
{
    HWND app = Handle();
    std::vector<HWND> windows;
    windows.swap(hiddenByMinimize_);  // before SW_RESTORE, whose WM_SIZE would restore again
    if (IsIconic(app)) ShowWindow(app, SW_RESTORE);
    for (HWND h : windows) {
        if (TForm* f = FormFromHandle(h)) f->Show();
        else if (IsWindow(h)) ShowWindow(h, SW_SHOW);
    }
    // The main form has taken the taskbar entry back (TForm::Show).
    if (IsWindowVisible(app) && mainForm_ && mainForm_->Visible()) ShowWindow(app, SW_HIDE);
    // A dialog open when the application was minimized takes the input again, not the main form.
    if (TForm* top = TopForm()) SetActiveWindow(top->Handle());
}

TForm* TApplication::TopForm() const
{
    const auto& all = Components();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* f = dynamic_cast<TForm*>(*it);
        if (f && !f->Releasing() && f->Visible() && IsWindowEnabled(f->Handle())) return f;
    }
    return nullptr;
}

HWND TApplication::ModalOwner() const
{
    HWND active = GetActiveWindow();
    TForm* form = FormFromHandle(active);
    if (active && IsWindowVisible(active) && !(form && form->Releasing())) return active;
    if (TForm* top = TopForm()) return top->Handle();
    return hwnd_.get();
}

void TApplication::FormDestroyed(TForm* f)
{
    if (mainForm_ == f) mainForm_ = nullptr;
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::vector<HWND> TApplication::DisableTaskWindows(HWND except)
{
    struct Ctx {
        HWND except;
        std::vector<HWND> list;
        std::exception_ptr failed;
    } ctx{except, {}, nullptr};
    struct Enum {
        // Called from user32, which no exception may cross: a failure (no memory for the list)
        // stops the walk and is raised again once user32 has returned.
        static BOOL CALLBACK Proc(HWND h, LPARAM lp) noexcept
        {
            auto* c = reinterpret_cast<Ctx*>(lp);
            try {
                if (h != c->except && IsWindowVisible(h) && IsWindowEnabled(h)) c->list.push_back(h);
            } catch (...) {
                c->failed = std::current_exception();
                return FALSE;
            }
            return TRUE;
        }
    };
    EnumThreadWindows(GetCurrentThreadId(), &Enum::Proc, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.failed) std::rethrow_exception(ctx.failed);
    for (HWND h : ctx.list) EnableWindow(h, FALSE);
    return ctx.list;
}

void TApplication::EnableTaskWindows(const std::vector<HWND>& windows)
{
    for (HWND h : windows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}

namespace {

// A modal message box with the application title as caption; the other windows take no input
// while it is open, and the window that was active gets the focus back.
void ApplicationMessageBox(const std::string& text, UINT flags)
{
    HWND previous = GetActiveWindow();
    // Owned by the window it is shown over, so that it stays above it (see TForm::ShowModal).
    HWND owner = Application.ModalOwner();
    std::vector<HWND> disabled = Application.DisableTaskWindows(nullptr);
    struct Restore {
        std::vector<HWND>& disabled;
        HWND previous;
        ~Restore()
        {
            TApplication::EnableTaskWindows(disabled);
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } restore{disabled, previous};
    MessageBoxFit fit;
    MessageBoxW(owner ? owner : Application.Handle(), Widen(text).c_str(), Widen(Application.Title()).c_str(),
                flags);
}

}

void TApplication::ShowException(const std::string& message)
{
    // One error box at a time: a failure that repeats while the box is open would pile boxes up.
    if (errorBoxOpen_) return;
    errorBoxOpen_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{errorBoxOpen_};
    ApplicationMessageBox(ErrorBoxText(message), MB_OK | MB_ICONSTOP);
}

void TApplication::Report(const char* message) noexcept
{
    try {
        ShowException(message);
    } catch (...) {
    }
}

void ShowMessage(const std::string& utf8) { ApplicationMessageBox(utf8, MB_OK); }

// ---- TScreen

void TScreen::SetCursor(TCursor c)
{
    cursor_ = c;
    if (c != crDefault) {
        ::SetCursor(CursorHandle(c));
        return;
    }
    // Back to the default: let the window under the pointer choose again.
    POINT pt;
    if (!GetCursorPos(&pt)) return;
    HWND w = WindowFromPoint(pt);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    if (w && pid == GetCurrentProcessId()) {
        LRESULT hit = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(hit, WM_MOUSEMOVE));
    } else {
        ::SetCursor(CursorHandle(crDefault));
    }
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::DesktopWidth() const { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
int TScreen::DesktopHeight() const { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

int TScreen::PixelsPerInch() const
{
    WindowDc dc(nullptr);
    return GetDeviceCaps(dc.get(), LOGPIXELSY);
}

// ---- Tahoma

void EnsureTahoma()
{
    static bool done = false;
    if (done) return;
    done = true;
    WindowDc dc(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
    bool found = false;
    struct Enum {
        static int CALLBACK Proc(const LOGFONTW* f, const TEXTMETRICW*, DWORD, LPARAM lp)
        {
            if (lstrcmpiW(f->lfFaceName, L"Tahoma") == 0) *reinterpret_cast<bool*>(lp) = true;
            return 1;
        }
    };
    EnumFontFamiliesExW(dc.get(), &lf, &Enum::Proc, reinterpret_cast<LPARAM>(&found), 0);
    if (found) return;
    // Wine's own Tahoma (Debian's fonts-wine), which Debian's Wine does not look for by itself.
    for (const wchar_t* file : {L"Z:\\usr\\share\\wine\\fonts\\tahoma.ttf", L"Z:\\usr\\share\\wine\\fonts\\tahomabd.ttf"})
        AddFontResourceExW(file, FR_PRIVATE, nullptr);
}
