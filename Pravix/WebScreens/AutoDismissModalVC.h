#pragma once

#include <memory>

#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// A toast: a black box with an icon and a line of text over a translucent layer, centred on the
// screen, that fades out over one second once it has appeared and then dismisses itself.
// Set the image of `imageView` and the text of `label` before presenting: the layout reads them.
class AutoDismissModalVC : public platform::uikit::UIViewController {
public:
    AutoDismissModalVC();

    // Any value other than 0 switches the fade-out on; the fade always lasts one second.
    double duration = 2.0;
    std::shared_ptr<platform::uikit::UIImageView> imageView;
    std::shared_ptr<platform::uikit::UILabel> label;
    std::shared_ptr<platform::uikit::UIView> modalView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // 140 points for a text of 12 or more characters as the user sees them, else 100.
    static double boxHeight(const std::optional<std::string>& text);

private:
    void placeContent();
};

// The one toast the app shows: "Prompt Copied" with the "tick" image, over the current context
// with a cross-dissolve. The caller presents it.
std::shared_ptr<AutoDismissModalVC> promptCopiedToast();

}  // namespace pravix
