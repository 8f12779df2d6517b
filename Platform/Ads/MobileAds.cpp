#include "Platform/Ads/MobileAds.h"

namespace platform::ads {

MobileAds& MobileAds::shared() {
    static MobileAds instance;
    return instance;
}

void MobileAds::start() {
    ++startCount_;
    testDevicesAtStart_ = requestConfiguration_.testDeviceIdentifiers;
}

void MobileAds::reset() {
    requestConfiguration_ = RequestConfiguration{};
    startCount_ = 0;
    testDevicesAtStart_.clear();
}

}  // namespace platform::ads
