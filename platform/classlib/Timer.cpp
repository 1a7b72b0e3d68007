#include "platform/classlib/Timer.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/EventGuard.h"
#include "platform/classlib/WindowClass.h"
#include "platform/system/SystemCalls.h"

static const wchar_t kTimerClass[] = L"QZTimerWindow";

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    hwnd_.reset(CreateMessageWindow(kTimerClass, &TTimer::WindowProc, this));
    if (!hwnd_) throw EOutOfResources("Not enough timers available");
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
        if (self->enabled_ && self->onTimer_) GuardEvent([self] { self->onTimer_(self); });
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TTimer::Update()
{
    if (loading_) return;
    KillTimer(hwnd_.get(), 1);
    if (enabled_ && interval_ != 0 && onTimer_) {
        if (SystemCalls().setTimer(hwnd_.get(), 1, interval_, nullptr) == 0)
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
