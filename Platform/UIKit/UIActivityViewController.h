#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIViewController.h"

namespace platform::uikit {

// Activity type of AirDrop, for excludedActivityTypes.
inline constexpr const char* UIActivityTypeAirDrop = "com.apple.UIKit.activity.AirDrop";

// Where a popover points; only present on a pad.
struct UIPopoverPresentationController {
    std::weak_ptr<UIView> sourceView;
    CGRect sourceRect;
    // No permitted arrow direction means "no arrow".
    bool permitsArrow = true;
};

// The share sheet: the items are recorded in order; the host (or a test) ends it with finish().
class UIActivityViewController : public UIViewController {
public:
    using ActivityItem = std::variant<std::string, UIImage>;
    // The chosen activity type (empty when cancelled) and whether it completed.
    using CompletionHandler = std::function<void(std::optional<std::string> activityType, bool completed)>;

    explicit UIActivityViewController(std::vector<ActivityItem> items);

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletionWithItemsHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // Null unless the device is a pad (where the sheet is a popover).
    UIPopoverPresentationController* popoverPresentationController();

    // The user picked an activity (or cancelled): the sheet dismisses itself and, once that has
    // finished, the completion handler runs. False when the sheet is not presented.
    bool finish(std::optional<std::string> activityType, bool completed);

private:
    std::vector<ActivityItem> items_;
    std::vector<std::string> excluded_;
    CompletionHandler completion_;
    std::optional<UIPopoverPresentationController> popover_;
};

}  // namespace platform::uikit
