/*
 * Lays and removes the screen's one spinner overlay, which is created with the screen and reused
 * each time. Showing attaches the spinner controller as a child and puts its view over the
 * screen's view, optionally with a full-size tap button. Hiding is always queued on the main queue
 * and undoes both.
 */
#include "Pravix/Screens/SViewController.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIColor.h"

namespace pravix {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;

SViewController::SViewController() : spinner(std::make_shared<SpinnerViewController>()) {}

void SViewController::showSpinner(bool useViewBackground, bool tapToHide, bool onMain,
                                  std::optional<uikit::Color> color) {
    if (!onMain) {
        layOverlay(useViewBackground, tapToHide, color);
        return;
    }
    // The queued block keeps the screen until it has run.
    auto self = sharedAs<SViewController>();
    MainQueue::shared().async(
        [self, useViewBackground, tapToHide, color] { self->layOverlay(useViewBackground, tapToHide, color); });
}

void SViewController::layOverlay(bool useViewBackground, bool tapToHide, std::optional<uikit::Color> color) {
    spinner->color = color;
    // With no colour given, the spinner falls back to the system's secondary label colour.
    spinner->spinner->setColor(color.value_or(uikit::UIColor::secondaryLabel()));
    addChildViewController(spinner);
    const auto screenView = view();
    const auto overlay = spinner->view();
    overlay->setFrame(screenView->frame());
    overlay->setBackgroundColor(useViewBackground ? screenView->backgroundColor() : uikit::UIColor::clear());
    screenView->addSubview(overlay);
    spinner->didMoveToParentViewController(this);

    if (tapToHide) {
        auto button = std::make_shared<uikit::UIButton>(screenView->frame());
        std::weak_ptr<SViewController> weakSelf = sharedAs<SViewController>();
        button->addTarget(uikit::UIControlEvent::TouchUpInside, [weakSelf] {
            if (auto self = weakSelf.lock()) self->hideSpinner();
        });
        screenView->addSubview(button);
        // Only a weak reference is kept; the screen's view owns the button until hideSpinner
        // removes it.
        tapButton_ = button;
    }
}

void SViewController::hideSpinner() {
    auto self = sharedAs<SViewController>();
    MainQueue::shared().async([self] {
        self->spinner->willMoveToParentViewController(nullptr);
        // viewIfLoaded avoids loading the overlay's view just to remove it when it was never
        // shown.
        if (const auto overlay = self->spinner->viewIfLoaded()) overlay->removeFromSuperview();
        self->spinner->removeFromParentViewController();
        if (const auto button = self->tapButton_.lock()) button->removeFromSuperview();
    });
}

}  // namespace pravix
