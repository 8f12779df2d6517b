#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::uikit {

class UIView;
class UIViewController;

// Maps the class names a storyboard uses to factories. A new registry already knows UIKit's own
// classes (UIView, UILabel, UIButton, UIImageView, UIActivityIndicatorView, UIScrollView,
// UITableView, UITableViewCell, UICollectionView, UICollectionViewCell, UIViewController,
// UINavigationController, UITabBarController); the app adds its own at start-up.
class ClassRegistry {
public:
    using ControllerFactory = std::function<std::shared_ptr<UIViewController>()>;
    using ViewFactory = std::function<std::shared_ptr<UIView>()>;

    ClassRegistry();
    // The process-wide registry that storyboards use unless given another.
    static std::shared_ptr<ClassRegistry> shared();

    // A later registration of the same name replaces the earlier one.
    void registerController(const std::string& name, ControllerFactory factory);
    void registerView(const std::string& name, ViewFactory factory);
    template <class T>
    void addController(const std::string& name) {
        registerController(name, [] { return std::make_shared<T>(); });
    }
    template <class T>
    void addView(const std::string& name) {
        registerView(name, [] { return std::make_shared<T>(); });
    }

    bool hasController(const std::string& name) const { return controllers_.count(name) != 0; }
    bool hasView(const std::string& name) const { return views_.count(name) != 0; }
    // Null for an unknown name.
    std::shared_ptr<UIViewController> makeController(const std::string& name) const;
    std::shared_ptr<UIView> makeView(const std::string& name) const;

private:
    std::map<std::string, ControllerFactory> controllers_;
    std::map<std::string, ViewFactory> views_;
};

}  // namespace platform::uikit
