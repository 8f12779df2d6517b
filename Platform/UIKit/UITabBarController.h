#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/UIKit/UIViewController.h"

namespace platform::uikit {

class UITabBarController;

// Held weakly by its tab bar controller.
class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    // Asked before a tap selects a tab, also the tab already selected; false keeps the selection.
    virtual bool tabBarControllerShouldSelectViewController(UITabBarController& tabBarController,
                                                            const std::shared_ptr<UIViewController>& viewController);
    // Told after a tap selected a tab (also when it was already selected).
    virtual void tabBarControllerDidSelectViewController(UITabBarController& tabBarController,
                                                         const std::shared_ptr<UIViewController>& viewController);
};

// Tabs of controllers; the selected one's view fills the area above the bar. Setting the
// selection in code does not ask or tell the delegate; a tap (userSelectTab) does.
class UITabBarController : public UIViewController {
public:
    static constexpr CGFloat tabBarHeight = 49;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return children(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated);

    std::size_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // A tap on tab `index`: asks the delegate, selects when allowed, then tells the delegate.
    // Returns whether the selection went ahead (false also for an index out of range).
    bool userSelectTab(std::size_t index);

    // A plain view holding the shown child's view (the child's view loads with it).
    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;
    void layoutChildViews() override;

private:
    void select(std::size_t index);

    std::size_t selectedIndex_ = 0;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

}  // namespace platform::uikit
