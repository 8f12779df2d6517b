/*
 * Hosts a root view controller plus the views of everything presented over it, and drives their
 * appearance callbacks when the root changes or the window is shown. Presented views are window
 * subviews above the root's view, one per link in the root's presented_ chain, and hit testing
 * checks them topmost first. Size changes go through a transition coordinator, and repeated layout
 * requests are merged into one queued pass.
 */
#include "Platform/UIKit/UIWindow.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace platform::uikit {

namespace {
constexpr auto fill = UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight;
}

// A window starts hidden, as on the platform; makeKeyAndVisible shows it.
UIWindow::UIWindow() : UIView(UIScreen::main().bounds()) { setHidden(true); }

UIWindow::UIWindow(const std::shared_ptr<UIWindowScene>& scene) : UIWindow() { scene_ = scene; }

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    // keep holds the window alive while callbacks run.
    const auto keep = sharedAs<UIWindow>();
    const auto old = root_;
    if (old == controller) return;
    // Read before any change, so appearance callbacks for the new root run only if the window is
    // already showing.
    const bool visible = !isHidden();
    // What the old root presents goes with it: nothing of it stays drawn, touchable or alive.
    if (old) old->leaveWindowWithPresentations();
    root_ = std::move(controller);
    // A null root leaves the window with no controller view.
    if (!root_) return;
    const auto rootView = root_->view();
    rootView->setFrame(bounds());
    rootView->setAutoresizingMask(fill);
    // Inserted at index 0, so the root's view sits below every presented view.
    insertSubview(rootView, 0);
    attachPresentedViews();
    if (visible) {
        root_->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        root_->endAppearanceTransition();
    }
}

void UIWindow::attachPresentedViews() {
    if (!root_) return;
    // Walks root → presented → presented…; views not loaded or already in a superview are skipped.
    for (auto host = root_; host->presented_; host = host->presented_) {
        const auto& presented = host->presented_;
        if (!presented->isViewLoaded() || presented->viewIfLoaded()->superview()) continue;
        const auto presentedView = presented->viewIfLoaded();
        presentedView->setFrame(host->frameForPresentation(presented->effectivePresentationStyle()));
        addSubview(presentedView);
    }
}

void UIWindow::makeKeyAndVisible() {
    const auto self = sharedAs<UIWindow>();
    setHidden(false);
    if (const auto scene = scene_.lock()) {
        scene->addWindow(self);
        scene->setKeyWindow(self);
    }
    UIApplication::shared().setKeyWindow(self);
    // Each call begins an appearance transition; a repeat finds the root already Appeared and does
    // nothing.
    if (root_) {
        attachPresentedViews();
        root_->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        root_->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const {
    // A window with a scene asks the scene; otherwise it asks the application.
    if (const auto scene = scene_.lock()) return scene->keyWindow().get() == this;
    return UIApplication::shared().keyWindow().get() == this;
}

void UIWindow::setSafeAreaInsets(UIEdgeInsets insets) {
    safeArea_ = insets;
    // Containers place their children by the safe area.
    for (const auto& view : subviews()) view->setNeedsLayout();
    setNeedsLayout();
}

// Controllers hear of the new size before it applies; then the frame changes, alongside-animations
// run, and layout follows.
void UIWindow::transitionToSize(CGSize size) {
    const auto keep = sharedAs<UIWindow>();
    UIViewControllerTransitionCoordinator coordinator;
    if (root_) root_->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    setFrame({frame().origin, size});
    coordinator.finish();
    layoutIfNeeded();
}

std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void UIWindow::scheduleLayout() {
    // Further requests before the queued pass runs are merged into it.
    if (layoutQueued_) return;
    layoutQueued_ = true;
    // The weak capture means a queued pass does not keep a released window alive.
    dispatch::MainQueue::shared().async([weak = std::weak_ptr<UIWindow>(sharedAs<UIWindow>())] {
        if (const auto window = weak.lock()) {
            window->layoutQueued_ = false;
            window->layoutIfNeeded();
        }
    });
}

std::shared_ptr<UIView> UIWindow::hitTest(CGPoint point) {
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point)) return nullptr;
    const auto self = sharedAs<UIWindow>();
    const auto views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        const auto& view = *it;
        const CGRect f = placedSubviewFrame(view->frame());
        const CGRect b = view->bounds();
        // Converts the point into the subview's bounds coordinates.
        if (auto hit = view->hitTest({point.x - f.origin.x + b.origin.x, point.y - f.origin.y + b.origin.y})) return hit;
        const auto owner = view->owningViewController();
        // A presented screen's view that misses still absorbs the touch, so nothing below a
        // presented screen receives it.
        if (owner && owner->presentingViewController()) return self;
    }
    return self;
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const { return UIApplication::shared().shared_from_this(); }

}  // namespace platform::uikit
