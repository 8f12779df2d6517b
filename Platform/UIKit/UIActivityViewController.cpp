/*
 * Records a share sheet's items and chooses its presentation by device idiom: a popover with its
 * own anchor record on a pad, a page sheet elsewhere. finish() ends the sheet by dismissing it and
 * reporting the choice afterwards.
 */
#include "Platform/UIKit/UIActivityViewController.h"

#include "Platform/UIKit/UIScreen.h"

namespace platform::uikit {

UIActivityViewController::UIActivityViewController(std::vector<ActivityItem> items) : items_(std::move(items)) {
    if (UIScreen::main().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
        setModalPresentationStyle(UIModalPresentationStyle::Popover);
        popover_.emplace();
    } else {
        setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
    }
}

UIPopoverPresentationController* UIActivityViewController::popoverPresentationController() {
    return popover_ ? &*popover_ : nullptr;
}

bool UIActivityViewController::finish(std::optional<std::string> activityType, bool completed) {
    // Refusing while already being dismissed keeps a second finish from dismissing twice.
    if (!presentingViewController() || isBeingDismissed()) return false;
    // The captured pointer keeps the sheet, and so its handler, alive until the dismissal's
    // completion has run.
    const auto self = std::static_pointer_cast<UIActivityViewController>(shared_from_this());
    dismissViewController(true, [self, activityType = std::move(activityType), completed] {
        if (self->completion_) self->completion_(activityType, completed);
    });
    return true;
}

}  // namespace platform::uikit
