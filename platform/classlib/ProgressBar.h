#pragma once
#include "platform/classlib/WinControl.h"
#include <windows.h>

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMax(int v);
    // Read back from the native control.
    int Position() const;
    void SetPosition(int v);
    bool SetProperty(const LayoutProperty& p) override;

protected:
    const wchar_t* WindowClass() const override;
    DWORD WindowStyle() const override { return 0; }
    void HandleCreated() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};
