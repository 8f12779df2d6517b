#pragma once

#include <optional>
#include <string>

namespace pravix {

// Wraps the ads SDK. Whether the running variant has ads, and which units it uses, come from the
// per-variant tables of the app configuration, keyed by the base bundle identifier.
// Main queue only.
class GoogleAdsHandler {
public:
    // The one handler, created on first use and kept for the life of the process.
    static GoogleAdsHandler& shared();

    // When the variant has an advertising application id: queues on the main queue (also when
    // already there) setting the SDK's test devices and starting the SDK. Otherwise nothing.
    void startAds();

    // The variant's advertising application id; only its presence matters (the SDK takes the
    // real one from the app's configuration outside the program).
    static std::optional<std::string> adApplicationId();
    // The variant's unit ids, or empty text.
    static std::string interstitialUnitId();
    static std::string rewardedUnitId();

    GoogleAdsHandler(const GoogleAdsHandler&) = delete;
    GoogleAdsHandler& operator=(const GoogleAdsHandler&) = delete;

private:
    GoogleAdsHandler() = default;
};

}  // namespace pravix
