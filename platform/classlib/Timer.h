#pragma once
#include "platform/classlib/Component.h"
#include "platform/system/Handles.h"
#include <windows.h>

// A window timer; its ticks arrive as window messages through whichever message loop runs.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    // Arming raises EOutOfResources "Not enough timers available" when the system refuses.
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent e);
    bool SetProperty(const LayoutProperty& p) override;
    bool SetEvent(const std::string& name, TNotifyEvent handler) override;
    void Loaded() override;

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Update();
    UniqueWindow hwnd_;
    bool enabled_ = true;
    bool loading_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
};
