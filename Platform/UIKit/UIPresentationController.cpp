/*
 * Carries out the user's sheet-closing gesture for one presented controller. isUserDismissible
 * checks the presentation's state and style. userDismiss then asks the controller tree, through
 * refusesGesture, and the delegate. A refusal is reported as an attempt. Otherwise it announces
 * the dismissal and runs an animated one, whose completion reports DidDismiss. The delegate base
 * supplies defaults: allow, and ignore every notice.
 */
#include "Platform/UIKit/UIPresentationController.h"

#include "Platform/UIKit/UIViewController.h"

namespace platform::uikit {

namespace {

// Whether the controller or any controller it contains refuses the gesture.
bool refusesGesture(const UIViewController& controller) {
    // The recursion makes a modal child at any depth keep the whole sheet.
    if (controller.isModalInPresentation()) return true;
    for (const auto& child : controller.children()) {
        if (refusesGesture(*child)) return true;
    }
    return false;
}

}  // namespace

bool UIAdaptivePresentationControllerDelegate::presentationControllerShouldDismiss(UIPresentationController& controller) {
    (void)controller;
    // By default the delegate allows the dismissal.
    return true;
}
void UIAdaptivePresentationControllerDelegate::presentationControllerWillDismiss(UIPresentationController& controller) {
    (void)controller;
}
void UIAdaptivePresentationControllerDelegate::presentationControllerDidDismiss(UIPresentationController& controller) {
    (void)controller;
}
void UIAdaptivePresentationControllerDelegate::presentationControllerDidAttemptToDismiss(
    UIPresentationController& controller) {
    (void)controller;
}

UIPresentationController::UIPresentationController(const std::shared_ptr<UIViewController>& presented)
    : presented_(presented) {}

std::shared_ptr<UIViewController> UIPresentationController::presentingViewController() const {
    const auto presented = presented_.lock();
    return presented ? presented->presentingViewController() : nullptr;
}

bool UIPresentationController::isUserDismissible() const {
    const auto presented = presented_.lock();
    // With no presenter the controller is not presented. If it presents another controller, it is
    // not topmost.
    if (!presented || !presented->presentingViewController() || presented->presentedViewController()) return false;
    if (presented->isBeingPresented() || presented->isBeingDismissed()) return false;
    const auto style = presented->effectivePresentationStyle();
    // Only an effective page or form sheet qualifies.
    return style == UIModalPresentationStyle::PageSheet || style == UIModalPresentationStyle::FormSheet;
}

bool UIPresentationController::userDismiss() {
    if (!isUserDismissible()) return false;
    // The completion captures this shared pointer, so *self is still valid when the callback runs
    // even if every other owner has let go.
    const auto self = shared_from_this();
    const auto presented = presented_.lock();
    const auto delegate = delegate_.lock();
    // A modal controller refuses before the delegate is asked, so ShouldDismiss is not called in
    // that case.
    if (refusesGesture(*presented) || (delegate && !delegate->presentationControllerShouldDismiss(*this))) {
        if (delegate) delegate->presentationControllerDidAttemptToDismiss(*this);
        return false;
    }
    if (delegate) delegate->presentationControllerWillDismiss(*this);
    // The delegate may have gone by the time the dismissal has finished.
    presented->dismissViewController(true, [self, weakDelegate = delegate_] {
        if (const auto current = weakDelegate.lock()) current->presentationControllerDidDismiss(*self);
    });
    return true;
}

}  // namespace platform::uikit
