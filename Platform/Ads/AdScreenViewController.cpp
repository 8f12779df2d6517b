/*
 * Builds the ad's full-screen page when its view loads, a centred label naming the ad's kind and a
 * close button, and turns taps on that button into a single close request handed to the ad, which
 * then runs the delegate callbacks and the dismissal.
 */
#include "Platform/Ads/AdScreenViewController.h"

#include "Platform/Ads/FullScreenPresentingAd.h"
#include "Platform/UIKit/UIColor.h"

namespace platform::ads {

using uikit::CGRect;
using uikit::UIViewAutoresizing;

AdScreenViewController::AdScreenViewController(std::shared_ptr<FullScreenPresentingAd> ad) : ad_(std::move(ad)) {}

void AdScreenViewController::viewDidLoad() {
    uikit::UIViewController::viewDidLoad();
    auto page = view();
    page->setBackgroundColor(uikit::UIColor::black());

    // The label takes the page's bounds and flexes in both directions, so its centred text stays
    // in the middle as the page resizes.
    label = std::make_shared<uikit::UILabel>(page->bounds());
    // Rewarded ads read "Rewarded test ad"; interstitials read "Test ad".
    label->setText(ad_->format() == AdFormat::rewarded ? "Rewarded test ad" : "Test ad");
    label->setTextColor(uikit::UIColor::white());
    label->setTextAlignment(uikit::NSTextAlignment::Center);
    label->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
    page->addSubview(label);

    closeButton = uikit::UIButton::withType(uikit::UIButtonType::Close);
    closeButton->setFrame(CGRect(16, 48, 44, 44));
    closeButton->setTitle("Close");
    closeButton->setTitleColor(uikit::UIColor::white());
    // Weak: the button lives inside this screen's view.
    std::weak_ptr<AdScreenViewController> weakSelf = sharedAs<AdScreenViewController>();
    // The handler does nothing once the screen is gone; a strong capture would make the screen own
    // itself through its own button.
    closeButton->addTarget(uikit::UIControlEvent::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->close();
        }
    });
    page->addSubview(closeButton);
}

void AdScreenViewController::close() {
    // A second tap, or a tap while the screen is not presented, returns here, so the delegate
    // hears will-dismiss and did-dismiss once per presentation.
    if (closing_ || !presentingViewController()) {
        return;
    }
    // Set before calling the ad, so a close reached again from inside its callbacks returns early.
    closing_ = true;
    ad_->close(*this);
}

}  // namespace platform::ads
