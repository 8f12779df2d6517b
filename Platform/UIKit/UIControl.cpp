/*
 * Keeps a list of event-tagged actions and drives it from touch handling: the touch methods update
 * the highlight and call sendActions with the matching events. Each registration gets its own id,
 * which removeTarget uses, so one action can be removed without comparing functions. The enabled,
 * selected and highlighted flags are folded into a state bit set, and each change requests a
 * redraw.
 */
#include "Platform/UIKit/UIControl.h"

#include <algorithm>

namespace platform::uikit {

UIControl::ActionId UIControl::addTarget(UIControlEvent event, Action action) {
    // Ids start at 1 and nextId_ only grows, so an id handed out earlier is not given again and a
    // removed id matches nothing.
    const ActionId id = nextId_++;
    targets_.push_back({id, event, std::move(action)});
    return id;
}

void UIControl::removeTarget(ActionId id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; }),
                   targets_.end());
}

void UIControl::removeAllTargets() { targets_.clear(); }

bool UIControl::hasActions(UIControlEvent event) const {
    return std::any_of(targets_.begin(), targets_.end(), [event](const Target& t) { return t.event == event; });
}

void UIControl::sendActions(UIControlEvent event) {
    // An action may remove targets or release the control; run from a copy and keep us alive.
    const auto keep = weak_from_this().lock();
    std::vector<Action> actions;
    for (const auto& target : targets_) {
        // Actions are collected before any runs, so targets added or removed by an action count
        // only from the next send; empty actions are skipped.
        if (target.event == event && target.action) actions.push_back(target.action);
    }
    for (const auto& action : actions) action();
}

void UIControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void UIControl::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

UIControlState UIControl::state() const {
    unsigned bits = 0;
    if (highlighted_) bits |= static_cast<unsigned>(UIControlState::Highlighted);
    // Disabled is set when the control is not enabled, so a default control reports Normal (0).
    if (!enabled_) bits |= static_cast<unsigned>(UIControlState::Disabled);
    if (selected_) bits |= static_cast<unsigned>(UIControlState::Selected);
    return static_cast<UIControlState>(bits);
}

void UIControl::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)touches;
    (void)event;
    if (!enabled_) return;
    setHighlighted(true);
    sendActions(UIControlEvent::TouchDown);
}

void UIControl::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)event;
    if (!enabled_) return;
    setHighlighted(false);
    // With no touch given, the end counts as inside; otherwise only the first touch's point, in
    // this control's coordinates, decides.
    const bool inside = touches.empty() || pointInside(touches.front().locationInView(this));
    if (inside) {
        // TouchUpInside actions run before the PrimaryActionTriggered ones.
        sendActions(UIControlEvent::TouchUpInside);
        sendActions(UIControlEvent::PrimaryActionTriggered);
    } else {
        sendActions(UIControlEvent::TouchUpOutside);
    }
}

void UIControl::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)touches;
    (void)event;
    if (!enabled_) return;
    setHighlighted(false);
    sendActions(UIControlEvent::TouchCancel);
}

bool UIControl::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "enabled" || key == "selected" || key == "highlighted") {
        const auto flag = value.asBool();
        // A value that is not a boolean is refused with false and leaves the flag unchanged.
        if (!flag) return false;
        if (key == "enabled") setEnabled(*flag);
        if (key == "selected") setSelected(*flag);
        if (key == "highlighted") setHighlighted(*flag);
        return true;
    }
    // Keys other than the three flags go to the view's own handling.
    return UIView::setInspectable(key, value);
}

}  // namespace platform::uikit
