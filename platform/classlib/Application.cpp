#include "platform/classlib/Application.h"
#include "platform/classlib/Form.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/ModalMessageBox.h"
#include "platform/classlib/Runtime.h"
#include "platform/classlib/WindowClass.h"
#include "platform/system/FontRegistration.h"
#include "platform/system/Text.h"
#include <commctrl.h>
#include <cstdio>

TApplication Application;

namespace {

const wchar_t kApplicationClass[] = L"TApplication";

// The title the error is reported under: the application's, else the program file's name.
std::string ReportTitle()
{
    if (!Application.Title().empty()) return Application.Title();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // A Winelib module started by Wine's 32-bit loader keeps the ".so" of its file in the name.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".exe.so") == 0) name.erase(name.size() - 3);
    return name;
}

}

TApplication::TApplication() : TComponent(nullptr)
{
    // Standard error only: a message box opened from the run-time's report (the error still in
    // flight, the failed main window destroyed) aborts the process under Wine 8 with a corrupted heap.
    InstallUnhandledErrorReport([](const std::string& message) { ReportFatalError(message, false); });
    SetEventErrorReporter(&TApplication::ReportEventError);
    SetFormHost(this);
}

TApplication::~TApplication()
{
    DestroyComponents();
    SetFormHost(nullptr);
    SetEventErrorReporter(nullptr);
}

void TApplication::ReportEventError(const char* message) noexcept { Application.Report(message); }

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
        HINSTANCE inst =
            RegisterWindowClass(kApplicationClass, &TApplication::WindowProc, ClassIcon::program,
                                LoadCursorA(nullptr, IDC_ARROW));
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
            if (show == SW_SHOWMAXIMIZED) mainForm_->ShowMaximized();
            else mainForm_->Show();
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

void TApplication::ShowException(const std::string& message)
{
    // One error box at a time: a failure that repeats while the box is open would pile boxes up.
    if (errorBoxOpen_) return;
    errorBoxOpen_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{errorBoxOpen_};
    // Owned by the window it is shown over, so that it stays above it (see TForm::ShowModal).
    HWND owner = ModalOwner();
    ModalMessageBox(owner ? owner : Handle(), title_, ErrorBoxText(message), MB_OK | MB_ICONSTOP);
}

void TApplication::Report(const char* message) noexcept
{
    try {
        ShowException(message);
    } catch (...) {
    }
}

void ReportFatalError(const std::string& message, bool showBox)
{
    const std::string text = TApplication::ErrorBoxText(message);
    const std::string title = ReportTitle();
    // Whether windows could be made at all says what was wrong when nothing could be.
    HWND owner = nullptr;
    try {
        owner = Application.Handle();
    } catch (...) {
    }
    std::fprintf(stderr, "%s: %s%s\n", title.c_str(), text.c_str(),
                 owner ? "" : " No window can be shown: there is no display.");
    std::fflush(stderr);
    if (showBox && owner) Application.ShowException(message);
}
