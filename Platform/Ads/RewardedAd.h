#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/FullScreenPresentingAd.h"

namespace platform::ads {

// A full-screen ad that gives the user a reward for watching it to its end.
class RewardedAd : public FullScreenPresentingAd {
public:
    // Exactly one of the two is set.
    using LoadCompletion = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;
    using UserDidEarnRewardHandler = std::function<void()>;

    RewardedAd(std::string adUnitID, std::optional<AdReward> reward)
        : FullScreenPresentingAd(AdFormat::rewarded, std::move(adUnitID)), reward_(std::move(reward)) {}

    // Loads an ad for the unit. The answer arrives later on the main queue, never inside this call;
    // how it turns out (and the reward it carries) is up to MobileAds (scripted in tests).
    static void load(const std::string& adUnitID, const Request& request, LoadCompletion completion);

    // What watching the ad earns; absent when the ad reports none.
    const std::optional<AdReward>& adReward() const { return reward_; }

    // Shows the ad from `rootViewController` (see FullScreenPresentingAd for the rules). Ads play
    // instantly here: the user has watched the ad to its end when closing it, so the handler runs
    // then, between the will-dismiss and did-dismiss callbacks.
    void presentFromRootViewController(const std::shared_ptr<uikit::UIViewController>& rootViewController,
                                       UserDidEarnRewardHandler userDidEarnRewardHandler);

protected:
    void userWillClose() override;

private:
    std::optional<AdReward> reward_;
    UserDidEarnRewardHandler rewardHandler_;
};

}  // namespace platform::ads
