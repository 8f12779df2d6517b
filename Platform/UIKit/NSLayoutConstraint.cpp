/*
 * Stores the new constant and, while the owning view lives, marks it for layout.
 */
#include "Platform/UIKit/NSLayoutConstraint.h"

#include "Platform/UIKit/UIView.h"

namespace platform::uikit {

void NSLayoutConstraint::setConstant(CGFloat constant) {
    constant_ = constant;
    if (auto owner = view_.lock()) owner->setNeedsLayout();
}

}  // namespace platform::uikit
