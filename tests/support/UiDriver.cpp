#include "support/UiDriver.h"
#include "support/Desktop.h"
#include "platform/classlib/Forms.h"
#include "support/TestEnv.h"
#include "platform/classlib/JPEGImage.h"
#ifdef __WINE__
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <signal.h>
#endif
#include <algorithm>
#include <utility>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace ui {

void StartApplication()
{
    static bool started = false;
    if (started) return;
    started = true;
    RegisterJPEGImage();
    Application.Initialize();
    Application.SetTitle("Quarvine Zelbrik!");
}

void Pump(int ms)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
        Application.ProcessMessages();
        Sleep(5);
    } while (static_cast<int>(end - GetTickCount()) > 0);
    Application.ProcessMessages();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    while (!done()) {
        if (static_cast<int>(end - GetTickCount()) <= 0) return done();
        Application.ProcessMessages();
        Sleep(5);
    }
    return true;
}

namespace {

void MovePointer(HWND window, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(window, &pt);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(pt.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(pt.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    SetCursorPos(pt.x, pt.y);
}

// Wine keeps a stacking order of its own and raises the window the X server reports under the
// pointer, so a window shown but not yet on the X screen (a dialog the window manager has yet to
// map) can fall beneath the one the pointer crossed, which would take the click. So the click
// waits, bounded, until the window is on the X screen and under the pointer again (its enter event
// puts it back on top). Asking the X server takes a process (and, in a Windows build, the handles
// starting one opens), so only a window new to these clicks or still in its showing is asked
// about (the program's forms are layered until a quarter second after they are shown).
void WaitUntilUnderPointer(HWND window, int x, int y)
{
    HWND root = GetAncestor(window, GA_ROOT);
    if (!root) return;
    static std::set<HWND> seenOnScreen;
    const bool showing = GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_LAYERED;
    if (showing || !seenOnScreen.count(root)) {
        if (const unsigned long xWindow = desktop::XWindowOf(root))
            if (PumpUntil([&] { return desktop::Viewable(xWindow); }, 10000)) seenOnScreen.insert(root);
    }
    POINT pt{x, y};
    ClientToScreen(window, &pt);
    PumpUntil([&] { return GetAncestor(WindowFromPoint(pt), GA_ROOT) == root; }, 3000);
}

std::string WindowText(HWND h)
{
    wchar_t buf[1024];
    int n = GetWindowTextW(h, buf, 1024);
    return Narrow(buf, n);
}

std::string ClassOf(HWND h)
{
    wchar_t buf[64];
    int n = GetClassNameW(h, buf, 64);
    return Narrow(buf, n);
}

}

void ClickAt(HWND window, int x, int y)
{
    MovePointer(window, x, y);
    Pump(20);
    WaitUntilUnderPointer(window, x, y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    Pump(50);
}

void MoveMouseTo(HWND window, int x, int y)
{
    MovePointer(window, x, y);
    Pump(50);
}

HCURSOR CursorAt(HWND window, int x, int y)
{
    MoveMouseTo(window, x, y);
    // Ask the window under the pointer as the system would on a mouse move.
    POINT pt{x, y};
    ClientToScreen(window, &pt);
    HWND under = WindowFromPoint(pt);
    LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
    return GetCursor();
}

void PressKey(WORD vk)
{
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Pump(50);
}

Capture::Capture(HWND window)
{
    if (!window) return;
    RECT r;
    GetWindowRect(window, &r);
    *this = Capture(r);
}

Capture::Capture(const RECT& r)
{
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    WindowDc screen(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap bmp(CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc mem(CreateCompatibleDC(screen.get()));
    if (!bmp || !mem) return;
    {
        SelectGuard g(mem.get(), bmp.get());
        BitBlt(mem.get(), 0, 0, width_, height_, screen.get(), r.left, r.top, SRCCOPY);
        GdiFlush();
    }
    const auto* p = static_cast<const std::uint32_t*>(bits);
    pixels_.assign(p, p + static_cast<std::size_t>(width_) * height_);
}

bool Capture::SamePixelsOutside(const Capture& other, const RECT& except) const
{
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (x >= except.left && x < except.right && y >= except.top && y < except.bottom) continue;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            if (pixels_[i] != other.pixels_[i]) return false;
        }
    return true;
}

bool Capture::Uniform() const
{
    for (std::uint32_t v : pixels_)
        if (v != pixels_.front()) return false;
    return true;
}

namespace {

// The window's thread has handled what was sent to it, and neither the window nor a child of it
// has anything left to paint.
bool NothingLeftToPaint(HWND window)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) return false;
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetUpdateRect(c, nullptr, FALSE)) return false;
    return true;
}

}  // namespace

Capture SettledCapture(HWND window, int timeoutMs)
{
    // Once the window has painted, the screen catches up with it: two captures then agree.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    Capture last(window);
    while (GetTickCount64() < end) {
        Sleep(20);
        if (!NothingLeftToPaint(window)) continue;
        Capture next(window);
        if (next.SamePixels(last) && !next.Uniform()) return next;
        last = std::move(next);
    }
    return last;
}

COLORREF Capture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return CLR_INVALID;
    std::uint32_t v = pixels_[static_cast<std::size_t>(y) * width_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int Capture::Count(int x0, int y0, int x1, int y1, const std::function<bool(COLORREF)>& pred) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pred(Pixel(x, y))) ++n;
    return n;
}

bool Capture::SaveBmp(const std::string& path) const
{
    std::string p = path.rfind("/", 0) == 0 ? testenv::ToWinePath(path) : path;
    HANDLE f = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle file(f);
    int stride = (width_ * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof(ih);
    ih.biWidth = width_;
    ih.biHeight = -height_;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * height_);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    DWORD w;
    WriteFile(f, &fh, sizeof(fh), &w, nullptr);
    WriteFile(f, &ih, sizeof(ih), &w, nullptr);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            COLORREF c = Pixel(x, y);
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
        WriteFile(f, row.data(), static_cast<DWORD>(stride), &w, nullptr);
    }
    return true;
}

bool Near(COLORREF a, COLORREF b, int t)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= t && std::abs(GetGValue(a) - GetGValue(b)) <= t &&
           std::abs(GetBValue(a) - GetBValue(b)) <= t;
}

// The visible top-level windows of a process (0: this one) that pass `keep`.
static std::vector<HWND> VisibleTopLevelWindows(DWORD processId, const std::function<bool(HWND)>& keep)
{
    struct Ctx {
        DWORD pid;
        const std::function<bool(HWND)>& keep;
        std::vector<HWND> found;
    } ctx{processId ? processId : GetCurrentProcessId(), keep, {}};
    struct Enum {
        static BOOL CALLBACK Proc(HWND h, LPARAM lp)
        {
            auto* c = reinterpret_cast<Ctx*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == c->pid && IsWindowVisible(h) && c->keep(h)) c->found.push_back(h);
            return TRUE;
        }
    };
    EnumWindows(&Enum::Proc, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

std::vector<HWND> FindMessageBoxes(DWORD processId)
{
    return VisibleTopLevelWindows(processId, [](HWND h) { return ClassOf(h) == "#32770"; });
}

BoxInfo ReadMessageBox(HWND box)
{
    BoxInfo info;
    info.hwnd = box;
    info.caption = WindowText(box);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string cls = ClassOf(c);
        if (cls == "Button") {
            info.buttons.push_back(WindowText(c));
        } else if (cls == "Static") {
            LONG style = GetWindowLongW(c, GWL_STYLE);
            if ((style & SS_TYPEMASK) == SS_ICON) {
                if (IsWindowVisible(c) && SendMessageW(c, STM_GETICON, 0, 0)) info.hasIcon = true;
            } else {
                std::string t = WindowText(c);
                if (!t.empty()) info.text = t;
            }
        }
    }
    return info;
}

void PressKeyInBox(HWND box, WORD vk)
{
    GUITHREADINFO gti{};
    gti.cbSize = sizeof(gti);
    HWND target = box;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gti) && gti.hwndFocus) target = gti.hwndFocus;
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

struct BoxCloser::State {
    WORD key;
    int delayMs;
    mutable std::mutex lock;
    std::vector<BoxInfo> boxes;
    int maxOpen = 0;
    volatile bool stop = false;
};

BoxCloser::BoxCloser(WORD key, int delayMs) : state_(std::make_shared<State>())
{
    state_->key = key;
    state_->delayMs = delayMs;
    struct Thread {
        static DWORD WINAPI Run(void* p)
        {
            auto* s = static_cast<State*>(p);
            // Each box is read once. One still shown long after its key (a key that came before
            // its loop was ready) gets the key again, not another entry: a box that is closing
            // may still be listed on a loaded machine.
            std::vector<std::pair<HWND, unsigned long long>> seen;  // box, when its key was pressed
            while (!s->stop) {
                std::vector<HWND> open = FindMessageBoxes();
                {
                    std::lock_guard<std::mutex> g(s->lock);
                    s->maxOpen = std::max(s->maxOpen, static_cast<int>(open.size()));
                }
                for (HWND box : open) {
                    auto known = std::find_if(seen.begin(), seen.end(), [box](const auto& e) { return e.first == box; });
                    if (known != seen.end()) {
                        if (IsWindowVisible(box) && GetTickCount64() - known->second > 3000) {
                            PressKeyInBox(box, s->key);
                            known->second = GetTickCount64();
                        }
                        continue;
                    }
                    seen.emplace_back(box, GetTickCount64());
                    Sleep(static_cast<DWORD>(s->delayMs));
                    BoxInfo info = ReadMessageBox(box);
                    {
                        std::lock_guard<std::mutex> g(s->lock);
                        s->boxes.push_back(info);
                        s->maxOpen = std::max(s->maxOpen, static_cast<int>(FindMessageBoxes().size()));
                    }
                    PressKeyInBox(box, s->key);
                    seen.back().second = GetTickCount64();
                }
                // Forget boxes that are gone: a new box may reuse the handle.
                seen.erase(std::remove_if(seen.begin(), seen.end(), [](const auto& e) { return !IsWindow(e.first); }),
                           seen.end());
                Sleep(10);
            }
            return 0;
        }
    };
    thread_ = CreateThread(nullptr, 0, &Thread::Run, state_.get(), 0, nullptr);
}

BoxCloser::~BoxCloser()
{
    state_->stop = true;
    if (thread_) {
        // The thread may wait on this thread's windows: keep handling messages until it ends.
        while (MsgWaitForMultipleObjects(1, &thread_, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        CloseHandle(thread_);
    }
}

std::vector<BoxInfo> BoxCloser::Boxes() const
{
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->boxes;
}

int BoxCloser::MaxOpenAtOnce() const
{
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->maxOpen;
}

namespace {

struct PendingStep {
    std::function<bool()> ready;
    std::function<void()> step;
    DWORD deadline;
};

std::map<UINT_PTR, PendingStep>& PendingSteps()
{
    static std::map<UINT_PTR, PendingStep> steps;
    return steps;
}

VOID CALLBACK StepTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto& steps = PendingSteps();
    auto it = steps.find(id);
    if (it == steps.end()) {
        KillTimer(nullptr, id);
        return;
    }
    bool ready = it->second.ready();
    if (!ready && static_cast<int>(it->second.deadline - GetTickCount()) > 0) return;
    // Off the list before it runs: the step may pump messages itself.
    KillTimer(nullptr, id);
    PendingStep pending = std::move(it->second);
    steps.erase(it);
    if (ready) pending.step();
}

}

UINT_PTR WhenReady(std::function<bool()> ready, std::function<void()> step, int timeoutMs)
{
    UINT_PTR id = SetTimer(nullptr, 0, 20, &StepTimer);
    if (!id) return 0;
    PendingSteps()[id] = {std::move(ready), std::move(step), GetTickCount() + static_cast<DWORD>(timeoutMs)};
    return id;
}

void CancelWhenReady(UINT_PTR id)
{
    if (!id || !PendingSteps().erase(id)) return;
    KillTimer(nullptr, id);
}

std::vector<HWND> VisibleWindowsOfProcess(DWORD pid)
{
    return VisibleTopLevelWindows(pid, [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return ClassOf(h) != "#32770" && r.right > r.left && r.bottom > r.top;
    });
}

Program::Program(int showCommand, const std::string& exeUnixPath, const std::string& arguments,
                 const std::string& tag)
{
    std::string exe = testenv::ToWinePath(exeUnixPath.empty() ? testenv::BuildDir() + "/" QZ_PROGRAM_FILE
                                                              : exeUnixPath);
    const std::string name = exe + (tag.empty() ? "" : " " + tag);
    std::string cmd = "\"" + name + "\"";
    if (!arguments.empty()) cmd += " " + arguments;
    commandLine_ = name + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION pi{};
    if (testenv::StartProcess(exe.c_str(), cmd, 0, si, pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
    } else {
        startError_ = GetLastError();
    }
}

Program::~Program()
{
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
}

HWND Program::WaitForWindow(int timeoutMs)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    do {
        std::vector<HWND> w = VisibleWindowsOfProcess(pid_);
        if (!w.empty()) return w.front();
        Sleep(20);
    } while (static_cast<int>(end - GetTickCount()) > 0);
    return nullptr;
}

#ifdef __WINE__
int Program::UnixPid() const
{
    // Wine shows a process's Windows command line as its Unix one, the parts NUL-separated.
    int found = -1;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (dirent* e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        // Plain reads: a process that ends while it is read fails the read (ESRCH), which the
        // stream library turns into an exception.
        const std::string path = std::string("/proc/") + e->d_name + "/cmdline";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string line;
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) line.append(chunk, std::size_t(n));
        ::close(fd);
        std::replace(line.begin(), line.end(), '\0', ' ');
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line == commandLine_) found = pid;
    }
    closedir(proc);
    return found;
}

bool Program::Kill()
{
    const int unixPid = UnixPid();
    if (unixPid <= 0 || ::kill(unixPid, SIGKILL) != 0) return false;
    return WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0;
}
#else
// Windows has no signals: TerminateProcess is its hardest end, given no chance to clean up.
bool Program::Kill()
{
    if (!process_ || !TerminateProcess(process_, 137)) return false;
    return WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0;
}
#endif

int Program::WaitForExit(int timeoutMs)
{
    if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}

}
