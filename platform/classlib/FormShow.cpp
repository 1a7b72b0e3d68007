// Showing the form: on the desktop, painted before it reaches the screen, and modally.
#include "platform/classlib/Form.h"
#include "platform/classlib/FormHost.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/Exception.h"
#include "platform/system/TaskWindows.h"
#include <algorithm>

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
    // Works around Wine (Windows does not need the layered first frame): Wine maps a shown window
    // at once, blank until its first paint, but a layered one only once its attributes are set. So
    // it is shown, focused and painted first, and reaches the screen with its content.
    KillTimer(hwnd, kPlainAgainTimer);
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~WS_EX_LAYERED;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);  // a fresh layered state, not the one of a last showing
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    // Maximized before the map, not after: the window manager's late answer to a map at the
    // normal size would shrink it back.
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
    if (!CloseQuery()) return;
    if (modal_) modalResult_ = mrCancel;
    else if (FormHost().MainForm() == this) FormHost().Terminate();
    else Hide();
}

void TForm::Release()
{
    releasing_ = true;
    PostMessageW(hwnd_.get(), kReleaseMessage, 0, 0);
}
