/*
 * Maps class names to factories so views and controllers can be made by name, and keeps handlers
 * for inspectable attribute keys. The constructor registers the built-in view and controller
 * classes, and shared() hands out a single process-wide instance. The register methods add or
 * replace entries. makeView, makeController and setExtensionInspectable look entries up by name or
 * key.
 */
#include "Platform/UIKit/ClassRegistry.h"

#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UISwitch.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"

namespace platform::uikit {

ClassRegistry::ClassRegistry() {
    addView<UIView>("UIView");
    addView<UILabel>("UILabel");
    addView<UIButton>("UIButton");
    addView<UIImageView>("UIImageView");
    addView<UIActivityIndicatorView>("UIActivityIndicatorView");
    addView<UIScrollView>("UIScrollView");
    addView<UITableView>("UITableView");
    addView<UITableViewCell>("UITableViewCell");
    addView<UICollectionView>("UICollectionView");
    addView<UICollectionViewCell>("UICollectionViewCell");
    addView<UITextView>("UITextView");
    addView<UITextField>("UITextField");
    addView<UISwitch>("UISwitch");
    addController<UIViewController>("UIViewController");
    addController<UINavigationController>("UINavigationController");
    addController<UITabBarController>("UITabBarController");
}

std::shared_ptr<ClassRegistry> ClassRegistry::shared() {
    // A function-local static: it is created once on the first call, and every caller gets the
    // same instance.
    static const auto registry = std::make_shared<ClassRegistry>();
    return registry;
}

void ClassRegistry::registerController(const std::string& name, ControllerFactory factory) {
    // Assignment by name, so registering a name again replaces its factory.
    controllers_[name] = std::move(factory);
}

void ClassRegistry::registerView(const std::string& name, ViewFactory factory) { views_[name] = std::move(factory); }

void ClassRegistry::registerInspectableExtension(const std::string& key, InspectableExtension extension) {
    // Inserted first among its key, so the latest extension is tried first.
    extensions_.emplace_hint(extensions_.lower_bound(key), key, std::move(extension));
}

bool ClassRegistry::setExtensionInspectable(UIResponder& object, const std::string& key,
                                            const AttributeValue& value) const {
    // Extensions for the key are tried newest first, and the first that returns true ends the
    // search; an empty function is skipped. With two extensions on one key, if the newer one
    // declines the value, the older one still gets it.
    const auto [first, last] = extensions_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second && it->second(object, value)) return true;
    }
    // Reached when the key has no extensions or every one of them declined.
    return false;
}

std::shared_ptr<UIViewController> ClassRegistry::makeController(const std::string& name) const {
    const auto it = controllers_.find(name);
    // Null for an unknown name and for a registered but empty factory; a factory may also return
    // null itself.
    return it == controllers_.end() || !it->second ? nullptr : it->second();
}

std::shared_ptr<UIView> ClassRegistry::makeView(const std::string& name) const {
    const auto it = views_.find(name);
    // The same lookup as makeController, over the view factories.
    return it == views_.end() || !it->second ? nullptr : it->second();
}

}  // namespace platform::uikit
