#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/UIKit/UIKitTypes.h"
#include "Platform/UIKit/UINavigationItem.h"

// The parsed form of a storyboard scene file; see Storyboard.h for the format. Internal to the
// loader (values stay JSON until they are applied, so named colours and images are looked up in
// the bundle as it is when a view loads).
namespace platform::uikit {

struct StoryboardAttribute {
    std::string key;
    nlohmann::json value;
};

struct StoryboardViewBlueprint {
    std::string className = "UIView";
    std::optional<CGRect> frame;
    std::optional<std::string> outlet;
    UIViewAutoresizing autoresizing = UIViewAutoresizing::None;
    std::vector<StoryboardAttribute> attributes;
    std::vector<StoryboardViewBlueprint> subviews;
    bool dataSourceIsOwner = false;
    bool delegateIsOwner = false;
    std::optional<std::string> reuseIdentifier;
    std::vector<std::shared_ptr<const StoryboardViewBlueprint>> prototypes;

    // Throws std::runtime_error (caught by the loader) on a malformed node.
    static StoryboardViewBlueprint parse(const nlohmann::json& node);
};

struct StoryboardSceneBlueprint {
    std::string identifier;
    std::string className = "UIViewController";
    std::vector<StoryboardAttribute> attributes;
    std::optional<UITabBarItem> tabBarItem;
    std::shared_ptr<const StoryboardViewBlueprint> view;
    std::vector<std::string> viewControllers;
    std::optional<std::string> rootViewController;

    static StoryboardSceneBlueprint parse(const std::string& identifier, const nlohmann::json& scene);
};

}  // namespace platform::uikit
