#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIViewController.h"

namespace platform::uikit {

enum class UIAlertControllerStyle { Alert, ActionSheet };
enum class UIAlertActionStyle { Default, Cancel, Destructive };

struct UIAlertAction {
    std::string title;
    UIAlertActionStyle style = UIAlertActionStyle::Default;
    std::function<void(const UIAlertAction&)> handler;
};

// An alert or action sheet. Choosing an action dismisses the alert and runs the action's handler
// once the dismissal has finished (in the dismissal's completion).
class UIAlertController : public UIViewController {
public:
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style = UIAlertControllerStyle::Alert);
    static std::shared_ptr<UIAlertController> create(std::optional<std::string> title,
                                                     std::optional<std::string> message,
                                                     UIAlertControllerStyle style = UIAlertControllerStyle::Alert);

    std::optional<std::string> message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return style_; }

    void addAction(UIAlertAction action);
    const std::vector<UIAlertAction>& actions() const { return actions_; }

    // What a tap on action `index` does (tests and the renderer call it). False when the index is
    // out of range, the alert is not presented or an action was already chosen.
    bool tapAction(std::size_t index);

private:
    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<UIAlertAction> actions_;
    bool actionChosen_ = false;
};

}  // namespace platform::uikit
