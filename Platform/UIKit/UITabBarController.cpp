/*
 * Treats the view controller's children as tabs, and selectedIndex_ picks the one whose view sits
 * in the container. That view is sized to the container minus the tab bar and the bottom safe
 * area. Every selection change goes through select, which loads the incoming view, swaps the views
 * and, when visible, pairs the appearance calls of the outgoing and incoming child.
 * setViewControllers replaces every child and resets the selection to the first. Only
 * userSelectTab asks and tells the delegate.
 */
#include "Platform/UIKit/UITabBarController.h"

#include <algorithm>

namespace platform::uikit {

bool UITabBarControllerDelegate::tabBarControllerShouldSelectViewController(
    UITabBarController& tabBarController, const std::shared_ptr<UIViewController>& viewController) {
    (void)tabBarController;
    (void)viewController;
    // By default any tab may be selected.
    return true;
}

void UITabBarControllerDelegate::tabBarControllerDidSelectViewController(
    UITabBarController& tabBarController, const std::shared_ptr<UIViewController>& viewController) {
    (void)tabBarController;
    (void)viewController;
}

void UITabBarController::loadView() {
    UIViewController::loadView();
    // Only the selected child's view is added here; the other tabs load their views when they are
    // selected.
    if (const auto selected = selectedViewController()) {
        viewIfLoaded()->addSubview(selected->view());
        layoutChildViews();
    }
}

void UITabBarController::layoutChildViews() {
    const auto container = viewIfLoaded();
    const auto selected = selectedViewController();
    if (!container || !selected || !selected->isViewLoaded()) return;
    CGRect frame = container->bounds();
    frame.origin = {0, 0};
    // The child is placed at the container's top-left whatever the bounds origin. For example, a
    // height of 800 with a bottom inset of 34 gives 800 - 49 - 34 = 717, and the result is clamped
    // to 0 when the bar and inset exceed the container.
    frame.size.height = std::max(0.0, frame.size.height - tabBarHeight - container->safeAreaInsets().bottom);
    selected->viewIfLoaded()->setFrame(frame);
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::appearanceChildren() const {
    const auto selected = selectedViewController();
    // Only the selected child with a loaded view receives forwarded appearance calls.
    if (!selected || !selected->isViewLoaded()) return {};
    return {selected};
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                            bool animated) {
    // The outgoing child is captured before the children are removed, so its disappear calls can
    // bracket the removal.
    const auto previous = selectedViewController();
    const bool visible = isVisible();
    if (visible && previous) previous->beginAppearanceTransition(false, animated);
    // The loop walks a copy because removeFromParentViewController changes children().
    for (const auto& c : std::vector<std::shared_ptr<UIViewController>>(children())) {
        c->willMoveToParentViewController(nullptr);
        if (c->isViewLoaded()) c->viewIfLoaded()->removeFromSuperview();
        c->removeFromParentViewController();
    }
    if (visible && previous) previous->endAppearanceTransition();
    for (const auto& c : controllers) {
        // Null entries are skipped, so viewControllers() can be shorter than the vector passed in.
        if (!c) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    // The index is reset even for an empty list, where selectedViewController then returns null.
    selectedIndex_ = 0;
    // Without a loaded view nothing is added here; loadView adds the selected child later.
    if (const auto container = viewIfLoaded(); container && !children().empty()) {
        const auto selected = selectedViewController();
        container->addSubview(selected->view());
        layoutChildViews();
        if (visible) {
            // Begin and end run back to back; animated is only passed on.
            selected->beginAppearanceTransition(true, animated);
            selected->endAppearanceTransition();
        }
    }
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    // An index past the end, e.g. on an empty list, yields null.
    return selectedIndex_ < children().size() ? children()[selectedIndex_] : nullptr;
}

void UITabBarController::select(std::size_t index) {
    // Reselecting the current tab does nothing, so no appearance calls are made.
    if (index >= children().size() || index == selectedIndex_) return;
    const auto previous = selectedViewController();
    selectedIndex_ = index;
    const auto selected = selectedViewController();
    const auto container = viewIfLoaded();
    if (!container) return;  // the selected child's view loads with ours
    const bool visible = isVisible();
    // The incoming screen's view loads before any appearance call, as on the platform.
    selected->loadViewIfNeeded();
    // Order matters: the outgoing child begins disappearing, the views swap, the incoming child
    // begins appearing and is laid out, then the outgoing ends before the incoming.
    if (visible && previous) previous->beginAppearanceTransition(false, false);
    if (previous && previous->isViewLoaded()) previous->viewIfLoaded()->removeFromSuperview();
    container->addSubview(selected->view());
    layoutChildViews();
    if (visible) selected->beginAppearanceTransition(true, false);
    // This forces the incoming view to lay out at its new frame before its appearance ends.
    selected->viewIfLoaded()->setNeedsLayout();
    selected->viewIfLoaded()->layoutIfNeeded();
    if (visible && previous) previous->endAppearanceTransition();
    if (visible) selected->endAppearanceTransition();
}

void UITabBarController::setSelectedIndex(std::size_t index) { select(index); }

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    const auto& tabs = children();
    const auto it = std::find(tabs.begin(), tabs.end(), controller);
    // A controller that is not a child is ignored.
    if (it != tabs.end()) select(static_cast<std::size_t>(it - tabs.begin()));
}

bool UITabBarController::userSelectTab(std::size_t index) {
    if (index >= children().size()) return false;
    // Holds the controller alive in case a delegate callback drops its last owner.
    const auto keep = weak_from_this().lock();
    const auto controller = children()[index];
    // The delegate is asked even for the current tab. Then select does nothing, yet didSelect is
    // still sent and true is returned.
    if (const auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, controller)) return false;
    select(index);
    // The selection may have loaded a screen that made itself the delegate; tell the current one.
    if (const auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, controller);
    return true;
}

}  // namespace platform::uikit
