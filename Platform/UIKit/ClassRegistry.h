#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::uikit {

class AttributeValue;
class UIResponder;
class UIView;
class UIViewController;

// Maps the class names a storyboard uses to factories. A new registry already knows UIKit's own
// classes (UIView, UILabel, UIButton, UIImageView, UIActivityIndicatorView, UIScrollView,
// UITableView, UITableViewCell, UICollectionView, UICollectionViewCell, UIViewController,
// UINavigationController, UITabBarController); the app adds its own at start-up.
//
// It also holds the inspectable keys that extensions add to existing classes (a property that an
// extension gives every text field, say): the storyboard offers a key to them when the object's
// own setInspectable refuses it.
class ClassRegistry {
public:
    using ControllerFactory = std::function<std::shared_ptr<UIViewController>()>;
    using ViewFactory = std::function<std::shared_ptr<UIView>()>;
    // False when the object is not of the extended class or the value is not one the key takes.
    using InspectableExtension = std::function<bool(UIResponder& object, const AttributeValue& value)>;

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

    // Adds `key` to every object of class T (subclasses included). A later extension of the same
    // key and class is tried first.
    template <class T>
    void addInspectableExtension(const std::string& key, std::function<bool(T&, const AttributeValue&)> setter) {
        registerInspectableExtension(key, [setter = std::move(setter)](UIResponder& object, const AttributeValue& value) {
            auto* typed = dynamic_cast<T*>(&object);
            return typed != nullptr && setter(*typed, value);
        });
    }
    void registerInspectableExtension(const std::string& key, InspectableExtension extension);
    // Sets `key` through the extensions; false when none takes it.
    bool setExtensionInspectable(UIResponder& object, const std::string& key, const AttributeValue& value) const;

    bool hasController(const std::string& name) const { return controllers_.count(name) != 0; }
    bool hasView(const std::string& name) const { return views_.count(name) != 0; }
    // Null for an unknown name.
    std::shared_ptr<UIViewController> makeController(const std::string& name) const;
    std::shared_ptr<UIView> makeView(const std::string& name) const;

private:
    std::map<std::string, ControllerFactory> controllers_;
    std::map<std::string, ViewFactory> views_;
    std::multimap<std::string, InspectableExtension> extensions_;
};

}  // namespace platform::uikit
