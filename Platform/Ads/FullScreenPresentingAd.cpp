/*
 * Implements one-shot presentation of a full-screen ad and its close path. presentFrom checks the
 * root and the used-up flag, builds an AdScreenViewController holding the ad and asks the root to
 * present it. Only an accepted presentation marks the ad used and keeps a weak pointer to the
 * screen. Failures and will-present are queued on the main queue rather than called inline. On
 * close, the screen calls back here for will-dismiss, the subclass hook, then dismissal with
 * did-dismiss in its completion.
 */
#include "Platform/Ads/FullScreenPresentingAd.h"

#include "Platform/Ads/AdScreenViewController.h"
#include "Platform/Dispatch/MainQueue.h"

namespace platform::ads {

FullScreenPresentingAd::FullScreenPresentingAd(AdFormat format, std::string adUnitID)
    : format_(format), adUnitID_(std::move(adUnitID)) {}

bool FullScreenPresentingAd::presentFrom(const std::shared_ptr<uikit::UIViewController>& root) {
    if (!root) {
        failToPresent("The ad has no view controller to be presented from.");
        return false;
    }
    // Only an accepted presentation sets presented_, so an ad whose presentation was refused can
    // still be presented later.
    if (presented_) {
        failToPresent("The ad has already been shown.");
        return false;
    }
    auto adScreen = std::make_shared<AdScreenViewController>(shared_from_this());
    adScreen->setModalPresentationStyle(uikit::UIModalPresentationStyle::FullScreen);
    root->presentViewController(adScreen, true);
    // A refused presentation leaves no trace but the UI kit's console line.
    if (!adScreen->presentingViewController()) {
        failToPresent("The view controller cannot present the ad: it is already presenting.");
        return false;
    }
    presented_ = true;
    screen_ = adScreen;
    // The strong capture keeps the ad alive until the block runs, and the delegate is read then,
    // so one set after presentFrom returns still hears.
    dispatch::MainQueue::shared().async([self = shared_from_this()] {
        if (auto delegate = self->delegate_) {
            delegate->adWillPresentFullScreenContent(*self);
        }
    });
    return true;
}

void FullScreenPresentingAd::failToPresent(std::string description) {
    dispatch::MainQueue::shared().async([self = shared_from_this(), error = AdError{std::move(description)}] {
        if (auto delegate = self->delegate_) {
            delegate->adDidFailToPresentFullScreenContentWithError(*self, error);
        }
    });
}

void FullScreenPresentingAd::close(AdScreenViewController& adScreen) {
    // Held so the ad outlives the dismissal completion even after its screen, which owns it, goes
    // away.
    const auto self = shared_from_this();
    if (auto delegate = delegate_) {
        delegate->adWillDismissFullScreenContent(*self);
    }
    userWillClose();
    adScreen.dismissViewController(true, [self] {
        if (auto delegate = self->delegate_) {
            delegate->adDidDismissFullScreenContent(*self);
        }
    });
}

}  // namespace platform::ads
