/*
 * Keeps a stack of child controllers whose last child is the top, and shows only that child's view
 * inside its own view. Every stack change (setViewControllers, push, pop, pop to root) first edits
 * the children with the will/did-move calls. It then passes the old top to showTop, which swaps
 * the views, lays the new top out below the bar and runs the appearance callbacks when this
 * controller is visible. layoutChildViews sizes the top's view from the container's bounds, its
 * safe-area top inset and barHidden_.
 */
#include "Platform/UIKit/UINavigationController.h"

#include <algorithm>

namespace platform::uikit {

UINavigationController::UINavigationController(const std::shared_ptr<UIViewController>& root) {
    // A null root leaves the stack empty.
    if (!root) return;
    addChildViewController(root);
    root->didMoveToParentViewController(this);
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

void UINavigationController::loadView() {
    UIViewController::loadView();
    // Only the top child's view joins ours here. A lower child's view loads when showTop makes it
    // the top.
    if (const auto top = topViewController()) {
        const auto childView = top->view();
        viewIfLoaded()->addSubview(childView);
        layoutChildViews();
    }
}

void UINavigationController::layoutChildViews() {
    const auto container = viewIfLoaded();
    const auto top = topViewController();
    // Nothing is laid out until both our view and the top's view exist.
    if (!container || !top || !top->isViewLoaded()) return;
    CGRect frame = container->bounds();
    frame.origin = {0, 0};
    if (!barHidden_) {
        // With a safe-area top of 20 and a container 600 high, the child starts at y 64 and is 536
        // high. std::max keeps the height at 0 when the bar is taller than the container.
        const CGFloat barBottom = container->safeAreaInsets().top + navigationBarHeight;
        frame.origin.y = barBottom;
        frame.size.height = std::max(0.0, frame.size.height - barBottom);
    }
    top->viewIfLoaded()->setFrame(frame);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() const {
    const auto top = topViewController();
    // Appearance calls reach only the top child, and only once its view is loaded.
    if (!top || !top->isViewLoaded()) return {};
    return {top};
}

void UINavigationController::showTop(const std::shared_ptr<UIViewController>& previous, bool animated) {
    const auto top = topViewController();
    // An unchanged top, such as a setViewControllers that keeps the same last controller, needs no
    // view swap or callbacks.
    if (top == previous) return;
    const auto container = viewIfLoaded();
    if (!container) return;  // the new top's view loads with ours
    // Visibility is read once, before any view is moved.
    const bool visible = isVisible();
    // The incoming screen's view loads before any appearance call, as on the platform.
    if (top) top->loadViewIfNeeded();
    // The order is: the old top begins to disappear, the views swap, the new top begins to appear,
    // then both end, old first.
    if (visible && previous) previous->beginAppearanceTransition(false, animated);
    // The callers leave the old top's view in place so it is removed only here, after its
    // disappearance has begun.
    if (previous && previous->isViewLoaded() && previous->viewIfLoaded()->superview() == container) {
        previous->viewIfLoaded()->removeFromSuperview();
    }
    if (top) {
        container->addSubview(top->view());
        layoutChildViews();
        if (visible) top->beginAppearanceTransition(true, animated);
        // A screen coming back is laid out again before it appears, as a new one is.
        top->viewIfLoaded()->setNeedsLayout();
        top->viewIfLoaded()->layoutIfNeeded();
    }
    if (visible && previous) previous->endAppearanceTransition();
    if (visible && top) top->endAppearanceTransition();
}

void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                 bool animated) {
    const auto previous = topViewController();
    const auto old = children();
    // Controllers missing from the new list leave the stack. The old top's view stays for showTop
    // to remove.
    for (const auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        c->willMoveToParentViewController(nullptr);
        if (c != previous && c->isViewLoaded()) c->viewIfLoaded()->removeFromSuperview();
        c->removeFromParentViewController();
    }
    for (const auto& c : controllers) {
        // Null entries and controllers already ours are skipped, so kept children are not added
        // twice.
        if (!c || c->parentViewController().get() == this) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    showTop(previous, animated);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    // The platform refuses to push a controller that is already on a stack.
    if (!controller || controller->parentViewController()) return;
    // The old top is read before adding so that showTop sees the change.
    const auto previous = topViewController();
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    showTop(previous, animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewController(bool animated) {
    // The root is never popped.
    if (children().size() <= 1) return nullptr;
    const auto popped = topViewController();
    // The popped controller leaves the stack before showTop, so the one below becomes the top,
    // while its view is still in the container for showTop to remove.
    popped->willMoveToParentViewController(nullptr);
    popped->removeFromParentViewController();
    showTop(popped, animated);
    return popped;
}

void UINavigationController::popToRootViewController(bool animated) {
    if (children().size() <= 1) return;
    const auto previous = topViewController();
    const auto stack = children();
    // Walks from the top down to index 1 and keeps index 0. A stack of 4 loses indices 3, 2 and 1.
    for (std::size_t i = stack.size(); i-- > 1;) {
        stack[i]->willMoveToParentViewController(nullptr);
        if (stack[i] != previous && stack[i]->isViewLoaded()) stack[i]->viewIfLoaded()->removeFromSuperview();
        stack[i]->removeFromParentViewController();
    }
    showTop(previous, animated);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    lastBarAnimated_ = animated;
    // The new bar state only asks for a layout pass. The animated flag is just recorded.
    if (const auto container = viewIfLoaded()) container->setNeedsLayout();
}

bool UINavigationController::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "navigationBarHidden") {
        // Storyboard values are always applied without animation.
        if (auto flag = value.asBool()) return setNavigationBarHidden(*flag, false), true;
        return false;
    }
    return UIViewController::setInspectable(key, value);
}

}  // namespace platform::uikit
