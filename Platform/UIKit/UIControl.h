#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

// A view that turns touches into events and runs the actions registered for them (the platform's
// target-action, with the target captured in the action).
class UIControl : public UIView {
public:
    using Action = std::function<void()>;
    using ActionId = std::uint64_t;

    using UIView::UIView;

    // Actions run in the order they were added.
    ActionId addTarget(UIControlEvent event, Action action);
    void removeTarget(ActionId id);
    void removeAllTargets();
    bool hasActions(UIControlEvent event) const;
    // Runs the actions of `event` now (what a touch does; tests call it directly).
    void sendActions(UIControlEvent event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    UIControlState state() const;

    // A touch beginning highlights and sends TouchDown; ending inside sends TouchUpInside and
    // PrimaryActionTriggered, outside TouchUpOutside. A disabled control ignores touches.
    void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;

    // Keys: "enabled", "selected", "highlighted", and the view's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

private:
    struct Target {
        ActionId id;
        UIControlEvent event;
        Action action;
    };
    std::vector<Target> targets_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform::uikit
