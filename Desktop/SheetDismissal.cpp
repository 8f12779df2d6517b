#include "Desktop/SheetDismissal.h"

#include "Platform/UIKit/UIPresentationController.h"

#include <algorithm>
#include <cmath>

namespace pravix::desktop {

namespace uikit = platform::uikit;
using uikit::CGPoint;

namespace {

// The presented controller whose view (directly in the window) holds `view`, when the user may
// close it with the gesture.
std::shared_ptr<uikit::UIViewController> closableSheetHolding(const uikit::UIWindow& window,
    std::shared_ptr<uikit::UIView> view)
{
    while (view && view->superview().get() != &window) {
        view = view->superview();
    }
    const auto owner = view ? view->owningViewController() : nullptr;
    if (!owner || !owner->presentationController()->isUserDismissible()) {
        return nullptr;
    }
    return owner;
}

}  // namespace

SheetDismissal::SheetDismissal(std::shared_ptr<uikit::UIWindow> window) : window_(std::move(window)) {}

bool SheetDismissal::escape()
{
    const auto top = window_->topViewController();
    if (!top || top == window_->rootViewController() || !top->presentationController()->isUserDismissible()) {
        return false;
    }
    cancel();
    top->presentationController()->userDismiss();
    return true;
}

void SheetDismissal::pressed(CGPoint point, const std::shared_ptr<uikit::UIView>& hit)
{
    cancel();
    const auto sheet = closableSheetHolding(*window_, hit);
    sheet_ = sheet;
    if (sheet) {
        start_ = point;
        restingY_ = sheet->view()->frame().minY();
    }
}

bool SheetDismissal::dragged(CGPoint point)
{
    const auto sheet = sheet_.lock();
    if (!sheet) {
        return false;
    }
    const double down = point.y - start_.y;
    if (!pulling_) {
        // A pull goes down more than sideways; anything else stays a click (or nothing).
        if (down < pullStart || down < std::abs(point.x - start_.x)) {
            return false;
        }
        if (!sheet->presentationController()->isUserDismissible()) {
            sheet_.reset();
            return false;
        }
        pulling_ = true;
    }
    // Only the origin moves: a size change meanwhile (the window resized) stays.
    auto frame = sheet->view()->frame();
    frame.origin.y = restingY_ + std::max(0.0, down);
    sheet->view()->setFrame(frame);
    return true;
}

bool SheetDismissal::released(CGPoint point)
{
    const auto sheet = sheet_.lock();
    if (!pulling_ || !sheet) {
        sheet_.reset();
        pulling_ = false;
        return false;
    }
    const double down = point.y - start_.y;
    const double needed = std::min(closingDistance, sheet->view()->frame().height() / 4);
    pulling_ = false;
    // A sheet that goes leaves from where it was pulled to; one that stays goes back.
    if (down < needed || !sheet->presentationController()->userDismiss()) {
        putBack();
    }
    sheet_.reset();
    return true;
}

void SheetDismissal::cancel()
{
    if (pulling_) {
        putBack();
    }
    pulling_ = false;
    sheet_.reset();
}

void SheetDismissal::putBack()
{
    if (const auto sheet = sheet_.lock()) {
        auto frame = sheet->view()->frame();
        frame.origin.y = restingY_;
        sheet->view()->setFrame(frame);
    }
}

}  // namespace pravix::desktop
