#pragma once

#include <memory>
#include <optional>

#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Screens/SpinnerOverlay.h"

namespace pravix {

// A screen that can lay a spinner overlay over its own view while work is under way. There is
// one overlay per screen, reused for every showing and kept for the screen's life; showing twice
// and hiding once leaves no overlay. Main queue only.
class SViewController : public platform::uikit::UIViewController {
public:
    SViewController();

    std::shared_ptr<SpinnerViewController> spinner;

    // Lays the overlay over the view (a child controller whose view goes on top). The overlay takes
    // the view's background colour when `useViewBackground`, else it is clear. `tapToHide` adds an
    // invisible full-size button above it whose tap hides the overlay. With `onMain` the showing is
    // queued on the main queue as one block; without it it happens now. Call it once the view has
    // loaded.
    void showSpinner(bool useViewBackground, bool tapToHide, bool onMain,
                     std::optional<platform::uikit::Color> color);
    // Always queued on the main queue, so a showing queued earlier takes effect first. Takes the
    // tap button away too, when there is one.
    void hideSpinner();

private:
    void layOverlay(bool useViewBackground, bool tapToHide, std::optional<platform::uikit::Color> color);

    std::weak_ptr<platform::uikit::UIButton> tapButton_;
};

}  // namespace pravix
