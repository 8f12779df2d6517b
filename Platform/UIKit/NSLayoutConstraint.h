#pragma once

#include <memory>

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

class UIView;

// A layout constraint as screens touch it in code: a named distance (`constant`, in points) that
// the layout of one view reads. There is no constraint solver: the view that owns the constraint
// places its subviews from the constants in its layoutSubviews. Changing the constant marks that
// view for layout, so the change shows at the next layout pass. Main queue only.
class NSLayoutConstraint {
public:
    explicit NSLayoutConstraint(CGFloat constant = 0) : constant_(constant) {}

    CGFloat constant() const { return constant_; }
    void setConstant(CGFloat constant);

    // The view whose layout reads the constant (held weakly).
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    void setView(std::weak_ptr<UIView> view) { view_ = std::move(view); }

private:
    CGFloat constant_;
    std::weak_ptr<UIView> view_;
};

}  // namespace platform::uikit
