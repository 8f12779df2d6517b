/*
 * Loads rewarded ads through MobileAds and runs the reward handler once when the user closes a
 * presented ad.
 */
#include "Platform/Ads/RewardedAd.h"

#include "Platform/Ads/MobileAds.h"

namespace platform::ads {

void RewardedAd::load(const std::string& adUnitID, const Request& request, LoadCompletion completion) {
    MobileAds::shared().loadAd(
        AdFormat::rewarded, adUnitID, request,
        [adUnitID, reward = MobileAds::shared().rewardOfLoadedAds(), completion = std::move(completion)](
            std::optional<AdError> error) {
            if (!completion) {
                return;
            }
            if (error) {
                completion(nullptr, std::move(error));
            } else {
                completion(std::make_shared<RewardedAd>(adUnitID, reward), std::nullopt);
            }
        });
}

void RewardedAd::presentFromRootViewController(const std::shared_ptr<uikit::UIViewController>& rootViewController,
                                               UserDidEarnRewardHandler userDidEarnRewardHandler) {
    // The handler is kept only for an accepted presentation, so a refused one never pays out.
    if (presentFrom(rootViewController)) {
        rewardHandler_ = std::move(userDidEarnRewardHandler);
    }
}

void RewardedAd::userWillClose() {
    // Earned once, however often the screen is closed.
    if (auto handler = std::move(rewardHandler_)) {
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
        // to make a second close find nothing.
        rewardHandler_ = nullptr;
        handler();
    }
}

}  // namespace platform::ads
