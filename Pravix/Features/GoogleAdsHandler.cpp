#include "Pravix/Features/GoogleAdsHandler.h"

#include <map>

#include "Platform/Ads/MobileAds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"

namespace pravix {

namespace {

std::optional<std::string> lookup(const std::map<std::string, std::string>& table) {
    const auto found = table.find(mainBaseBundleIdentifier());
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace

GoogleAdsHandler& GoogleAdsHandler::shared() {
    static GoogleAdsHandler handler;
    return handler;
}

std::optional<std::string> GoogleAdsHandler::adApplicationId() { return lookup(appConfig().adApplicationIds); }

std::string GoogleAdsHandler::interstitialUnitId() { return lookup(appConfig().interstitialUnitIds).value_or(""); }

std::string GoogleAdsHandler::rewardedUnitId() { return lookup(appConfig().rewardedUnitIds).value_or(""); }

void GoogleAdsHandler::startAds() {
    if (!adApplicationId()) {
        return;
    }
    platform::dispatch::MainQueue::shared().async([] {
        auto& ads = platform::ads::MobileAds::shared();
        ads.requestConfiguration().testDeviceIdentifiers = appConfig().adTestDeviceIdentifiers;
        ads.start();
    });
}

}  // namespace pravix
