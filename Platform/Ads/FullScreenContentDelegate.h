#pragma once

#include "Platform/Ads/AdTypes.h"

namespace platform::ads {

class FullScreenPresentingAd;

// Told about a full-screen ad's life on screen. Every callback comes on the main queue, never
// inside the call that presented the ad. Each has an empty default, as the SDK treats all of them
// as optional.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;

    // The ad could not be shown (the screen it was presented from refused, or it was shown before).
    virtual void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd& ad, const AdError& error) {
        (void)ad;
        (void)error;
    }
    virtual void adWillPresentFullScreenContent(FullScreenPresentingAd& ad) { (void)ad; }
    // The user closed the ad; its screen is still up.
    virtual void adWillDismissFullScreenContent(FullScreenPresentingAd& ad) { (void)ad; }
    // The ad's screen is gone.
    virtual void adDidDismissFullScreenContent(FullScreenPresentingAd& ad) { (void)ad; }
};

}  // namespace platform::ads
