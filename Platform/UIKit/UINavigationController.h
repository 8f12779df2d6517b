#pragma once

#include <memory>
#include <vector>

#include "Platform/UIKit/UIViewController.h"

namespace platform::uikit {

// A stack of controllers; the top one's view fills the navigation controller's view below the
// bar (or all of it when the bar is hidden). Push and pop take effect at once; the appearance
// callbacks of the controllers that come and go run at once too.
class UINavigationController : public UIViewController {
public:
    static constexpr CGFloat navigationBarHeight = 44;

    UINavigationController() = default;
    explicit UINavigationController(const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return children(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<UIViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    // The animated flag of the last setNavigationBarHidden.
    bool lastBarChangeAnimated() const { return lastBarAnimated_; }

    // Keys: "navigationBarHidden", and the controller's.
    bool setInspectable(const std::string& key, const AttributeValue& value) override;

    // A plain view holding the shown child's view (the child's view loads with it).
    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;
    void layoutChildViews() override;

private:
    void showTop(const std::shared_ptr<UIViewController>& previous, bool animated);

    bool barHidden_ = false;
    bool lastBarAnimated_ = false;
};

}  // namespace platform::uikit
