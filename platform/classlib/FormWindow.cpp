// The form's window: its class, its window procedure and its painting.
#include "platform/classlib/Form.h"
#include "platform/classlib/EventGuard.h"
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/Exception.h"
#include "platform/system/ProgramIcon.h"
#include "platform/system/Text.h"

namespace {

const wchar_t kFormClass[] = L"QZForm";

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
    case kReleaseMessage:
        delete this;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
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
