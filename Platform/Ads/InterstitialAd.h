#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/FullScreenPresentingAd.h"

namespace platform::ads {

// A full-screen ad shown between pieces of content.
class InterstitialAd : public FullScreenPresentingAd {
public:
    // Exactly one of the two is set.
    using LoadCompletion = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;

    explicit InterstitialAd(std::string adUnitID) : FullScreenPresentingAd(AdFormat::interstitial, std::move(adUnitID)) {}

    // Loads an ad for the unit. The answer arrives later on the main queue, never inside this call;
    // how it turns out is up to MobileAds (scripted in tests).
    static void load(const std::string& adUnitID, const Request& request, LoadCompletion completion);

    // Shows the ad from `rootViewController` (see FullScreenPresentingAd for the rules).
    void presentFromRootViewController(const std::shared_ptr<uikit::UIViewController>& rootViewController);
};

}  // namespace platform::ads
