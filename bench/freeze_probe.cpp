// How long the program's window stops answering during an optimization run, seen from another
// process as a user's desktop sees it: a WM_NULL sent to the main window with SendMessageTimeout
// every millisecond; the longest wait is the longest time its message loop was blocked.
//   freeze_probe.exe --plant N     plants the first NameSpace subkey with N keys in all (itself
//                                  included), and removes the copy of the original settings so
//                                  that the next run is a first run and makes it again
//   freeze_probe.exe --run         finds the program's window (started by the caller), clicks
//                                  "Optimize...", probes until the run ends, closes the program
//                                  and prints one line of key=value pairs:
//     longest_ms  the longest wait for an answer      run_ms  click to the end of the run
//     probes      answers received                   over50  answers that took over 50 ms
//     bar         the progress bar at the end        subtree gone|left (the planted key)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NamespaceTarget.h"
#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"

namespace {

constexpr wchar_t kTitle[] = L"Quarvine Zelbrik!";
constexpr DWORD kAnswerTimeoutMs = 300000;  // a freeze longer than this is reported as this

using bench::FirstNamespace;
using bench::Key;
using bench::Target;

// N keys in all: the subkey, then children with up to 99 grandchildren each, one value in each
// child, as a NameSpace entry holds it.
void Plant(int total)
{
    const Target t = FirstNamespace();
    Key nameSpace(t.root, t.nameSpace);
    RegDeleteTreeA(nameSpace.h, t.subkey.c_str());
    Key top(nameSpace.h, t.subkey);
    bench::Fill(top.h, INT_MAX, 99, total);
    const std::u16string copy = OriginalSettingsPath();
    if (!copy.empty()) DeleteFileW(reinterpret_cast<const wchar_t*>(copy.c_str()));
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ChildQuery {
    const wchar_t* className;
    const wchar_t* text;  // null: any
    HWND found = nullptr;
};

BOOL CALLBACK FindChild(HWND w, LPARAM param)
{
    auto* q = reinterpret_cast<ChildQuery*>(param);
    wchar_t cls[64], text[64];
    if (!GetClassNameW(w, cls, 64) || lstrcmpiW(cls, q->className) != 0) return TRUE;
    if (q->text && (!GetWindowTextW(w, text, 64) || lstrcmpW(text, q->text) != 0)) return TRUE;
    q->found = w;
    return FALSE;
}

HWND Child(HWND parent, const wchar_t* className, const wchar_t* text)
{
    ChildQuery q{className, text};
    EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

// The main window: the program's application window has the same title but no controls.
BOOL CALLBACK FindMain(HWND w, LPARAM param)
{
    wchar_t title[64];
    if (!IsWindowVisible(w) || !GetWindowTextW(w, title, 64) || lstrcmpW(title, kTitle) != 0) return TRUE;
    if (!Child(w, L"BUTTON", L"Optimize...")) return TRUE;
    *reinterpret_cast<HWND*>(param) = w;
    return FALSE;
}

// What there was instead, for the message that says it was not found.
BOOL CALLBACK ListWindow(HWND w, LPARAM)
{
    char title[64] = "", cls[64] = "";
    GetWindowTextA(w, title, 64);
    GetClassNameA(w, cls, 64);
    std::fprintf(stderr, "  window %p \"%s\" class %s%s\n", static_cast<void*>(w), title, cls,
                 IsWindowVisible(w) ? " visible" : "");
    if (IsWindowVisible(w) && !GetParent(w)) EnumChildWindows(w, ListWindow, 0);
    return TRUE;
}

// One WM_NULL and its answer; the wait in ms (kAnswerTimeoutMs when none came).
double Probe(HWND window)
{
    DWORD_PTR result = 0;
    const double start = NowMs();
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result)) return kAnswerTimeoutMs;
    return NowMs() - start;
}

int Run()
{
    const double until = NowMs() + 60000;
    HWND main = nullptr;
    while (!main && NowMs() < until) {
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&main));
        if (!main) Sleep(20);
    }
    if (!main) {
        std::fprintf(stderr, "freeze_probe: no window \"Quarvine Zelbrik!\" with its controls within 60 s\n");
        EnumWindows(ListWindow, 0);
        return 1;
    }
    const HWND optimize = Child(main, L"BUTTON", L"Optimize...");
    const HWND bar = Child(main, L"msctls_progress32", nullptr);
    if (!optimize || !bar) {
        std::fprintf(stderr, "freeze_probe: the main window has no \"Optimize...\" button or progress bar\n");
        return 1;
    }
    Probe(main);  // the window is up and idle
    const double clicked = NowMs();
    PostMessageW(optimize, BM_CLICK, 0, 0);
    double longest = 0, ended = 0;
    long probes = 0, over50 = 0;
    bool started = false;
    while (true) {
        const double wait = Probe(main);
        ++probes;
        longest = std::max(longest, wait);
        if (wait > 50) ++over50;
        const bool enabled = IsWindowEnabled(optimize);
        if (!enabled) started = true;
        if (started && enabled) {
            ended = NowMs();
            break;
        }
        if (!started && NowMs() - clicked > 10000) {
            std::fprintf(stderr, "freeze_probe: the run did not start within 10 s of the click\n");
            return 1;
        }
        if (NowMs() - clicked > 600000) {
            std::fprintf(stderr, "freeze_probe: the run did not end within 10 minutes\n");
            return 1;
        }
        Sleep(1);
    }
    DWORD_PTR position = 0;
    SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 10000, &position);
    const bool left = bench::Exists(FirstNamespace());
    PostMessageW(main, WM_CLOSE, 0, 0);
    std::printf("longest_ms=%.1f run_ms=%.0f probes=%ld over50=%ld bar=%lu subtree=%s\n", longest, ended - clicked,
                probes, over50, static_cast<unsigned long>(position), left ? "left" : "gone");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--plant") == 0) {
        Plant(std::atoi(argv[2]));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--run") == 0) return Run();
    std::fprintf(stderr, "usage: freeze_probe.exe --plant N | --run\n");
    return 2;
}
