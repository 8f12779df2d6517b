#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Ads/FullScreenContentDelegate.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Ads/RewardedAd.h"
#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// Wraps the ads SDK: starts it at launch, loads and presents interstitials, preloads rewarded ads,
// and loads a fresh interstitial once a full-screen ad has gone. Whether the running variant has
// ads, and which units it uses, come from the per-variant tables of the app configuration, keyed
// by the base bundle identifier; a variant without an application id has no ads at all.
//
// Loads decide on the state found when their queued part runs, not when they are asked for, and
// no load in flight is recorded: two requests before the first answer start two loads. Main
// queue only.
class GoogleAdsHandler {
public:
    enum class adMode { interstitial, openApp, rewarded };

    // The one handler, created on first use and kept for the life of the process.
    static GoogleAdsHandler& shared();

    // The last rewarded ad loaded; nothing drops it.
    std::shared_ptr<platform::ads::RewardedAd> rewardedAd;
    // The interstitial ready to be presented; at most one. It stays held while it is shown and is
    // dropped when it has been dismissed or could not be presented.
    std::shared_ptr<platform::ads::InterstitialAd> interstitialAd;
    // No app-open ad is ever loaded; it is only dropped with the interstitial.
    std::shared_ptr<platform::ads::FullScreenPresentingAd> openAppAd;
    // The kind of the full-screen ad presented last; never reset.
    std::optional<adMode> mode;

    // When the variant has an advertising application id: queues on the main queue (also when
    // already there) setting the SDK's test devices and starting the SDK. Otherwise nothing.
    void startAds();

    // Queues a load of an interstitial unless one is held by then; with `show`, the loaded ad is
    // presented from `screen`. The screen is kept until the load answers.
    void loadInterstitial(const std::shared_ptr<platform::uikit::UIViewController>& screen, bool show);
    // Presents the held interstitial from `screen`, or loads one to be shown when none is held.
    void showInterstitial(const std::shared_ptr<platform::uikit::UIViewController>& screen);
    // Queues a load of a rewarded ad unless one is held by then; with `show`, the loaded ad is
    // presented from `screen`.
    void loadRewarded(const std::shared_ptr<platform::uikit::UIViewController>& screen, bool show);
    // Presents the held rewarded ad from `screen`; the reward is only printed.
    void showRewarded(const std::shared_ptr<platform::uikit::UIViewController>& screen);

    // The variant's advertising application id; only its presence matters (the SDK takes the
    // real one from the app's configuration outside the program).
    static std::optional<std::string> adApplicationId();
    // The variant's unit ids, or empty text.
    static std::string interstitialUnitId();
    static std::string rewardedUnitId();

    // A mode as the console shows it: its case name.
    static std::string modeName(adMode value);

    // Back to the handler of a fresh process: nothing held, no mode. For tests.
    void reset();

    GoogleAdsHandler(const GoogleAdsHandler&) = delete;
    GoogleAdsHandler& operator=(const GoogleAdsHandler&) = delete;

private:
    GoogleAdsHandler() = default;
};

// What a screen answers as the full-screen content delegate of an ad that it presented: every
// screen answers alike, so one forwarder stands for whichever screen presented the ad. It holds
// the screen weakly; once the screen has gone the callbacks do nothing.
class ScreenAdContentDelegate : public platform::ads::FullScreenContentDelegate {
public:
    explicit ScreenAdContentDelegate(std::weak_ptr<platform::uikit::UIViewController> screen)
        : screen_(std::move(screen)) {}

    // Drops the interstitial and the app-open ad and loads the next interstitial for this screen.
    void adDidFailToPresentFullScreenContentWithError(platform::ads::FullScreenPresentingAd& ad,
                                                      const platform::ads::AdError& error) override;
    void adWillPresentFullScreenContent(platform::ads::FullScreenPresentingAd& ad) override;
    void adWillDismissFullScreenContent(platform::ads::FullScreenPresentingAd& ad) override;
    // After a rewarded ad also loads the next rewarded ad; then as after a failure.
    void adDidDismissFullScreenContent(platform::ads::FullScreenPresentingAd& ad) override;

    std::shared_ptr<platform::uikit::UIViewController> screen() const { return screen_.lock(); }

private:
    std::weak_ptr<platform::uikit::UIViewController> screen_;
};

}  // namespace pravix
