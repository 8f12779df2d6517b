#include "Pravix/Screens/SpinnerOverlay.h"

#include "Platform/UIKit/UIColor.h"

namespace pravix {

namespace uikit = platform::uikit;

SpinnerViewController::SpinnerViewController()
    : spinner(std::make_shared<uikit::UIActivityIndicatorView>(uikit::UIActivityIndicatorView::Style::Medium)) {}

void SpinnerViewController::loadView() {
    auto overlay = std::make_shared<uikit::UIView>();
    spinner->setColor(color.value_or(uikit::UIColor::secondaryLabel()));
    overlay->setBackgroundColor(uikit::UIColor::withWhite(0, 0));
    // Centred in the (still empty) view with all four margins flexible, the indicator stays in the
    // middle whatever frame the overlay gets later.
    const uikit::CGSize size = spinner->intrinsicContentSize();
    spinner->setFrame({-size.width / 2, -size.height / 2, size.width, size.height});
    spinner->setAutoresizingMask(
        uikit::UIViewAutoresizing::FlexibleLeftMargin | uikit::UIViewAutoresizing::FlexibleRightMargin |
        uikit::UIViewAutoresizing::FlexibleTopMargin | uikit::UIViewAutoresizing::FlexibleBottomMargin);
    spinner->startAnimating();
    overlay->addSubview(spinner);
    setView(overlay);
}

}  // namespace pravix
