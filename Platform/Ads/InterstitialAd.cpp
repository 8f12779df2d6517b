/*
 * Loads interstitial ads through the shared MobileAds and shows them through the base class's
 * presentation rules.
 */
#include "Platform/Ads/InterstitialAd.h"

#include "Platform/Ads/MobileAds.h"

namespace platform::ads {

void InterstitialAd::load(const std::string& adUnitID, const Request& request, LoadCompletion completion) {
    MobileAds::shared().loadAd(AdFormat::interstitial, adUnitID, request,
                               [adUnitID, completion = std::move(completion)](std::optional<AdError> error) {
                                   if (!completion) {
                                       return;
                                   }
                                   if (error) {
                                       completion(nullptr, std::move(error));
                                   } else {
                                       completion(std::make_shared<InterstitialAd>(adUnitID), std::nullopt);
                                   }
                               });
}

void InterstitialAd::presentFromRootViewController(const std::shared_ptr<uikit::UIViewController>& rootViewController) {
    // The result is discarded: a refused presentation is reported only to the delegate.
    presentFrom(rootViewController);
}

}  // namespace platform::ads
