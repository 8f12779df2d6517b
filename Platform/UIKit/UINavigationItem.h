#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::uikit {

enum class UIBarButtonSystemItem { Done, Cancel, Close, Add };

// A button of a navigation bar; the action is what a tap runs.
struct UIBarButtonItem {
    std::optional<UIBarButtonSystemItem> systemItem;
    std::optional<std::string> title;
    std::function<void()> action;

    static std::shared_ptr<UIBarButtonItem> system(UIBarButtonSystemItem item, std::function<void()> action) {
        auto button = std::make_shared<UIBarButtonItem>();
        button->systemItem = item;
        button->action = std::move(action);
        return button;
    }
};

// What a controller shows in its navigation bar.
struct UINavigationItem {
    std::optional<std::string> title;
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem;
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem;
};

// What a controller shows in its tab bar controller's bar.
struct UITabBarItem {
    std::optional<std::string> title;
    std::optional<std::string> imageName;
};

}  // namespace platform::uikit
