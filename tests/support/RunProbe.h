#pragma once
// Watches an optimization run on the real main window from outside: which procedure opened its
// key, when each button changed its enabled state, and what the window showed at that moment.
#include <windows.h>
#include <string>
#include <vector>
#include "support/RegistrySeam.h"
#include "support/Settings.h"
#include "ui/pQuarvineZELBRIK.h"

namespace runtest {

// The seven tweaks' names in run order.
inline const std::vector<const char*> kAllSeven = [] {
    std::vector<const char*> out;
    for (const settings::Procedure* p : settings::Tweaks()) out.push_back(p->name);
    return out;
}();

// The procedure whose key a create asked for, or the key itself when it is none of them.
inline std::string ProcedureOf(std::string target)
{
    if (!target.empty() && target.back() == '\\') target.pop_back();
    for (const settings::Procedure* p : settings::Tweaks())
        if (lstrcmpiA(settings::RootedKey(*p).c_str(), target.c_str()) == 0) return p->name;
    return target;
}

// "Status: Wait... | bar 0 | busy | armed": what the run's controls show right now.
inline std::string RunState()
{
    TwndQuarvine& w = *wndQuarvine;
    const TCursor cur = Screen.Cursor();
    return w.txtStatus->Caption() + " | bar " + std::to_string(w.ProgressBar1->Position()) + " | " +
           (cur == crHourGlass ? "busy" : cur == crDefault ? "default" : std::to_string(cur)) + " | " +
           (w.Timer1->Enabled() ? "armed" : "off");
}

struct Event {
    std::string what;   // "disable btnOtimizar", "enable btnBackup", a procedure's name, ...
    std::string state;  // RunState() at that moment
    DWORD time = 0;     // GetTickCount()
};

// One at a time, while the main window exists. Logs the buttons' WM_ENABLE and every key a
// procedure asks for through the seam (without refusing anything).
class RunProbe {
public:
    explicit RunProbe(RegistrySeam& seam)
    {
        active_ = this;
        Hook(wndQuarvine->btnOtimizar, optimizeProc_);
        Hook(wndQuarvine->btnBackup, backupProc_);
        seam.Refuse([](const RegistrySeam::Call& c) {
            if (active_ && c.fn == RegistrySeam::Fn::CreateKeyEx) NoteOnWindowThread(ProcedureOf(c.target));
            return LONG(ERROR_SUCCESS);
        });
    }
    ~RunProbe()
    {
        Unhook(wndQuarvine->btnOtimizar, optimizeProc_);
        Unhook(wndQuarvine->btnBackup, backupProc_);
        active_ = nullptr;
    }
    RunProbe(const RunProbe&) = delete;
    RunProbe& operator=(const RunProbe&) = delete;

    void Note(const std::string& what) { events_.push_back({what, RunState(), GetTickCount()}); }
    const std::vector<Event>& Events() const { return events_; }
    void Clear() { events_.clear(); }
    // The events as "what @ state" lines.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const Event& e : events_) out.push_back(e.what + " @ " + e.state);
        return out;
    }
    // Only the procedure names, in call order.
    std::vector<std::string> Procedures() const
    {
        std::vector<std::string> out;
        for (const Event& e : events_)
            for (const char* p : kAllSeven)
                if (e.what == p) out.push_back(e.what);
        return out;
    }

    static RunProbe* Active() { return active_; }

private:
    static void Hook(TButton* b, WNDPROC& saved)
    {
        saved = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(b->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));
    }
    static void Unhook(TButton* b, WNDPROC saved)
    {
        if (wndQuarvine && b && b->Handle())
            SetWindowLongPtrW(b->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
    }
    // The procedures run on the run's worker thread: what the window shows is read, and the
    // event logged, on the window's thread, while the procedure waits.
    static void NoteOnWindowThread(const std::string& what)
    {
        HWND button = wndQuarvine->btnOtimizar->Handle();
        if (GetWindowThreadProcessId(button, nullptr) == GetCurrentThreadId()) active_->Note(what);
        else SendMessageW(button, kNoteMessage, 0, reinterpret_cast<LPARAM>(&what));
    }
    static LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == kNoteMessage && active_) {
            active_->Note(*reinterpret_cast<const std::string*>(lp));
            return 0;
        }
        const bool optimize = hwnd == wndQuarvine->btnOtimizar->Handle();
        if (msg == WM_ENABLE && active_)
            active_->Note(std::string(wp ? "enable " : "disable ") + (optimize ? "btnOtimizar" : "btnBackup"));
        return CallWindowProcW(optimize ? active_->optimizeProc_ : active_->backupProc_, hwnd, msg, wp, lp);
    }

    static constexpr UINT kNoteMessage = WM_APP + 0x51;
    static inline RunProbe* active_ = nullptr;
    WNDPROC optimizeProc_ = nullptr;
    WNDPROC backupProc_ = nullptr;
    std::vector<Event> events_;
};

}  // namespace runtest
