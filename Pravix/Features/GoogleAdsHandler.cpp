/*
 * Loads and presents full-screen ads for the running variant, looking up each id in the
 * configuration by the variant's base bundle identifier. Loads run on the main queue and keep at
 * most one interstitial and one rewarded ad in the handler. A show with nothing held loads an ad
 * and shows it when it arrives. The delegate attached to a presented interstitial drops the held
 * interstitial and open-app ad after a dismissal or failed presentation, and starts a new
 * interstitial load.
 */
#include "Pravix/Features/GoogleAdsHandler.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "Platform/Ads/MobileAds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"

namespace pravix {

namespace ads = platform::ads;
namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using platform::foundation::Console;

namespace {

// With no entry for the identifier the result is empty, which the unit-id getters turn into an
// empty text and startAds takes as having no ads.
std::optional<std::string> lookup(const std::map<std::string, std::string>& table) {
    const auto found = table.find(mainBaseBundleIdentifier());
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->second;
}

// A screen as the console names objects: "<HomeWVC: 0x55d0c8a2f0>".
std::string describe(const std::shared_ptr<uikit::UIViewController>& screen) {
    if (!screen) {
        return "nil";
    }
    // 32 bytes hold the "%p" text of any 64-bit address.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(screen.get()));
    return "<" + screen->className() + ": " + address + ">";
}

std::string boolText(bool value) { return value ? "true" : "false"; }

// The shortest text that reads back as the same number: "10", "2.5".
std::string amountText(double amount) {
    char buffer[32];
    // to_chars without a format gives the shortest form that reads back exactly; 32 bytes cover
    // any double in it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount);
    return std::string(buffer, result.ptr);
}

}  // namespace

GoogleAdsHandler& GoogleAdsHandler::shared() {
    static GoogleAdsHandler handler;
    return handler;
}

std::optional<std::string> GoogleAdsHandler::adApplicationId() { return lookup(appConfig().adApplicationIds); }

std::string GoogleAdsHandler::interstitialUnitId() { return lookup(appConfig().interstitialUnitIds).value_or(""); }

std::string GoogleAdsHandler::rewardedUnitId() { return lookup(appConfig().rewardedUnitIds).value_or(""); }

std::string GoogleAdsHandler::modeName(adMode value) {
    switch (value) {
    case adMode::interstitial:
        return "interstitial";
    case adMode::openApp:
        return "openApp";
    case adMode::rewarded:
        return "rewarded";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

void GoogleAdsHandler::reset() {
    rewardedAd.reset();
    interstitialAd.reset();
    openAppAd.reset();
    mode.reset();
}

void GoogleAdsHandler::startAds() {
    // A variant with no ad application id never starts the SDK, and every load and show below
    // checks the same thing.
    if (!adApplicationId()) {
        return;
    }
    // The test device identifiers are written into the request configuration before start is
    // called.
    MainQueue::shared().async([] {
        auto& sdk = ads::MobileAds::shared();
        sdk.requestConfiguration().testDeviceIdentifiers = appConfig().adTestDeviceIdentifiers;
        sdk.start();
    });
}

void GoogleAdsHandler::loadInterstitial(const std::shared_ptr<uikit::UIViewController>& screen, bool show) {
    Console::print("debug:Ad loadInterstitialAd in " + describe(screen) + " " + boolText(show));
    // this is captured raw; the handler is a function-local static that lives for the process.
    MainQueue::shared().async([this, screen, show] {
        // A held ad wins over the show flag: only showInterstitial presents a preloaded ad.
        if (interstitialAd || !adApplicationId()) {
            return;
        }
        ads::InterstitialAd::load(
            interstitialUnitId(), ads::Request{},
            [this, screen, show](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::AdError> error) {
                if (error) {
                    Console::print("debug:Ad Failed to load interstitial ad with error: " + error->localizedDescription);
                    return;
                }
                // While an ad is held, later loadInterstitial calls return at once until a
                // callback resets it.
                interstitialAd = std::move(ad);
                if (show) {
                    Console::print("debug:Ad about to invoke showInterstitialAd  " + describe(screen) + " true");
                    // Example: showInterstitial with nothing held calls loadInterstitial(screen,
                    // true), and this branch then calls showInterstitial again, which now finds
                    // the ad.
                    showInterstitial(screen);
                }
            });
    });
}

void GoogleAdsHandler::showInterstitial(const std::shared_ptr<uikit::UIViewController>& screen) {
    // Before any show the mode is empty, and the text "mode" is logged in its place.
    Console::print("debug:Ad showInterstitialAd in " + describe(screen) + " " + (mode ? modeName(*mode) : "mode"));
    if (!interstitialAd) {
        loadInterstitial(screen, true);
        return;
    }
    if (!adApplicationId()) {
        return;
    }
    // Set before presenting, so the dismissal callback reads interstitial.
    mode = adMode::interstitial;
    // The ad stays held while it is up; the callbacks drop it.
    interstitialAd->setFullScreenContentDelegate(std::make_shared<ScreenAdContentDelegate>(screen));
    interstitialAd->presentFromRootViewController(screen);
}

void GoogleAdsHandler::loadRewarded(const std::shared_ptr<uikit::UIViewController>& screen, bool show) {
    MainQueue::shared().async([this, screen, show] {
        if (rewardedAd || !adApplicationId()) {
            return;
        }
        // Only one variant has a rewarded unit; the others ask with an empty one and hear an error.
        ads::RewardedAd::load(
            rewardedUnitId(), ads::Request{},
            [this, screen, show](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
                if (error) {
                    Console::print("Rewarded ad failed to load with error: " + error->localizedDescription);
                    return;
                }
                rewardedAd = std::move(ad);
                if (show) {
                    Console::print("debug:Ad about to invoke showRewardedAd  " + describe(screen) + " true");
                    showRewarded(screen);
                }
                // Printed after the show branch, so a load with show set logs the show line first.
                Console::print("Rewarded ad loaded.");
            });
    });
}

void GoogleAdsHandler::showRewarded(const std::shared_ptr<uikit::UIViewController>& screen) {
    // The mode becomes rewarded even when nothing is shown below.
    mode = adMode::rewarded;
    Console::print("debug:Ad showRewardedAd in " + describe(screen) + " " + modeName(*mode));
    if (!adApplicationId() || !rewardedAd) {
        return;
    }
    std::weak_ptr<ads::RewardedAd> weakAd = rewardedAd;
    // The reward handler holds the ad weakly. If the ad is gone, amount 0 and an empty type are
    // logged, as "Rewarded 0 ".
    rewardedAd->presentFromRootViewController(screen, [weakAd] {
        auto ad = weakAd.lock();
        const auto& reward = ad ? ad->adReward() : std::nullopt;
        Console::print("Rewarded " + amountText(reward ? reward->amount : 0) + " " + (reward ? reward->type : ""));
    });
}

// Full-screen content callbacks -----------------------------------------------------------------

void ScreenAdContentDelegate::adDidFailToPresentFullScreenContentWithError(ads::FullScreenPresentingAd& /*ad*/,
                                                                           const ads::AdError& /*error*/) {
    // Each callback does nothing once the screen it was made for is gone.
    auto screen = screen_.lock();
    if (!screen) {
        return;
    }
    Console::print("debug:Ad did fail to present full screen content.");
    auto& handler = GoogleAdsHandler::shared();
    // The failed ad is dropped before the load, since a held ad would make loadInterstitial return
    // without loading.
    handler.interstitialAd.reset();
    handler.loadInterstitial(screen, false);
    handler.openAppAd.reset();
}

void ScreenAdContentDelegate::adWillPresentFullScreenContent(ads::FullScreenPresentingAd& /*ad*/) {
    if (screen_.lock()) {
        Console::print("debug:Ad will present full screen content.");
    }
}

void ScreenAdContentDelegate::adWillDismissFullScreenContent(ads::FullScreenPresentingAd& /*ad*/) {
    if (screen_.lock()) {
        Console::print("debug:Ad will dismiss full screen content.");
    }
}

void ScreenAdContentDelegate::adDidDismissFullScreenContent(ads::FullScreenPresentingAd& /*ad*/) {
    auto screen = screen_.lock();
    if (!screen) {
        return;
    }
    auto& handler = GoogleAdsHandler::shared();
    Console::print("debug:Ad did dismiss full screen content. mode:  " +
                   (handler.mode ? GoogleAdsHandler::modeName(*handler.mode) : "adModeDefault"));
    // Only in rewarded mode is a rewarded load also queued, without showing it.
    if (handler.mode == GoogleAdsHandler::adMode::rewarded) {
        handler.loadRewarded(screen, false);
    }
    // Same order as the failure path: drop the ad, then preload a replacement without showing it.
    handler.interstitialAd.reset();
    handler.loadInterstitial(screen, false);
    handler.openAppAd.reset();
}

}  // namespace pravix
