#pragma once
#include "platform/classlib/Layout.h"
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A component owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;
    // Destroys the owned components, last created first.
    void DestroyComponents();

    // Sets one stored property while the layout is read; false when the class has no such property.
    virtual bool SetProperty(const LayoutProperty& p);
    // Binds an event (OnClick, OnTimer) to a handler; false when the class has no such event.
    virtual bool SetEvent(const std::string& name, TNotifyEvent handler);
    // Called for every component once its form's layout is read and scaled.
    virtual void Loaded() {}

private:
    std::string name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;
};
