// The form's window: its class, its window procedure and its painting.
#include "platform/classlib/Form.h"
#include "platform/classlib/EventGuard.h"
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/WindowClass.h"
#include "platform/system/Text.h"
#include <algorithm>

namespace {

const wchar_t kFormClass[] = L"QZForm";

// Windows 8's event for a live text that changed; older systems pass it on to no one.
constexpr DWORD kEventObjectLiveRegionChanged = 0x8019;

// Handing the form's object to a screen reader marshals it, which needs COM on this thread;
// nothing else in the program does, so COM starts only when a first one asks.
struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment()
    {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

struct MenuTraits {
    static void Close(HMENU h) { DestroyMenu(h); }
};
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;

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
    // No class cursor: WM_SETCURSOR picks the cursor.
    HINSTANCE inst = RegisterWindowClass(kFormClass, &TForm::WindowProc, ClassIcon::program, nullptr);
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (borderStyle_ != bsNone) style |= WS_CAPTION | WS_SYSMENU;
    RECT r{0, 0, clientWidth_, clientHeight_};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // The main form is owned by no window, from its creation on (the window system keeps the first
    // owner in its hints): a taskbar follows a dialog's owners to the window whose entry it marks
    // active; a chain ending at the unmapped application window marks none, and a click on the
    // entry then cannot minimize.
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
    case WM_GETOBJECT:
        if (static_cast<DWORD>(lp) == static_cast<DWORD>(OBJID_CLIENT)) return AccessibleObject(wp);
        break;
    case WM_SYSCOLORCHANGE:
        ColoursChanged(true);
        break;
    case WM_SETTINGCHANGE:
        if (wp == SPI_SETHIGHCONTRAST) ColoursChanged(false);
        break;
    case kClickMessage:
        if (wp < controls_.size()) {
            TControl* c = controls_[wp];
            if (c->IsWindowed()) SendMessageW(static_cast<TWinControl*>(c)->Handle(), BM_CLICK, 0, 0);
            else if (c->Enabled()) GuardEvent([c] { c->Click(); });
        }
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
        else InvalidateFocusCue();
        return 0;
    case WM_KILLFOCUS:
        // To one of its own windows the painted control loses the focus; to another window the
        // form keeps it there, its cue hidden until the form has the keyboard again.
        if (wp && GetAncestor(reinterpret_cast<HWND>(wp), GA_ROOT) == hwnd) SetKeyFocus(nullptr);
        else InvalidateFocusCue();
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
        case SC_KEYMENU:
            // Alt+Space. The main form has no caption bar, so no system menu: it gets a menu of
            // its own with what the banner's marks do.
            if (lp != VK_SPACE || FormHost().MainForm() != this) break;
            ShowWindowMenu();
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
    // Only a key gives a painted control the focus, so its cue is seen only once keys are used.
    if (keyFocus_ && keyFocus_->Visible() && GetFocus() == hwnd) {
        RECT cue = FocusCueRect(*keyFocus_);
        SetTextColor(mem.get(), RGB(0, 0, 0));
        SetBkColor(mem.get(), RGB(255, 255, 255));
        DrawFocusRect(mem.get(), &cue);
    }
    BitBlt(ps.dc(), 0, 0, client.right, client.bottom, mem.get(), 0, 0, SRCCOPY);
}

void TForm::ShowWindowMenu()
{
    HWND hwnd = hwnd_.get();
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    AppendMenuW(menu.get(), MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    // Where a system menu opens: at the window's top left.
    RECT r;
    GetWindowRect(hwnd, &r);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.top, 0, hwnd, nullptr));
    // The minimize that the banner's mark does, or the close that Alt+F4 does.
    if (command) SendMessageW(hwnd, WM_SYSCOMMAND, command, 0);
}

LRESULT TForm::AccessibleObject(WPARAM wp)
{
    static const ComApartment apartment;
    if (!accessible_) accessible_ = new TFormAccessible(*this);
    return LresultFromObject(kIidAccessible, wp, accessible_);
}

void TForm::ColoursChanged(bool forwardToChildren)
{
    HWND hwnd = hwnd_.get();
    // The common controls keep colours of their own and learn of a change only from their parent.
    if (forwardToChildren)
        for (TControl* c : controls_)
            if (auto* w = dynamic_cast<TWinControl*>(c)) SendMessageW(w->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::ControlTextChanged(TControl* control)
{
    if (!hwnd_) return;
    const LONG id = AccessibleChildId(*this, control);
    if (!id) return;
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_.get(), OBJID_CLIENT, id);
    if (control->Live()) NotifyWinEvent(kEventObjectLiveRegionChanged, hwnd_.get(), OBJID_CLIENT, id);
}

void TForm::PostClick(TControl* control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it != controls_.end() && hwnd_)
        PostMessageW(hwnd_.get(), kClickMessage, static_cast<WPARAM>(it - controls_.begin()), 0);
}
