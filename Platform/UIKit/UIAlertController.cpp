#include "Platform/UIKit/UIAlertController.h"

namespace platform::uikit {

UIAlertController::UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                                     UIAlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    // An alert lies over its presenter, which stays on screen and gets no appearance calls.
    setModalPresentationStyle(UIModalPresentationStyle::Custom);
    setModalTransitionStyle(UIModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<UIAlertController> UIAlertController::create(std::optional<std::string> title,
                                                             std::optional<std::string> message,
                                                             UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

void UIAlertController::addAction(UIAlertAction action) { actions_.push_back(std::move(action)); }

bool UIAlertController::tapAction(std::size_t index) {
    if (index >= actions_.size() || actionChosen_ || !presentingViewController() || isBeingDismissed()) return false;
    actionChosen_ = true;
    const auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
    // The handler runs once the alert is gone, so it may present something from the same screen.
    dismissViewController(true, [self, index] {
        const UIAlertAction& action = self->actions_[index];
        if (action.handler) action.handler(action);
    });
    return true;
}

}  // namespace platform::uikit
