#pragma once

#include <string>

// Small values of the ads SDK.
namespace platform::ads {

// The kinds of full-screen ad that can be loaded.
enum class AdFormat { interstitial, rewarded };

// What an ad request asks for beyond its unit. The app only sends default requests.
struct Request {};

// Why a load or a presentation failed.
struct AdError {
    std::string localizedDescription;
};

// What the user earns by watching a rewarded ad to its end.
struct AdReward {
    double amount = 0;
    std::string type;
};

}  // namespace platform::ads
