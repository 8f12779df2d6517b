/*
 * Holds the scripted ads SDK state: start counts calls and snapshots the test devices, loadAd
 * records every request and queues its answer, and reset brings everything back to its initial
 * values for tests.
 */
#include "Platform/Ads/MobileAds.h"

#include <algorithm>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::ads {

MobileAds& MobileAds::shared() {
    static MobileAds instance;
    return instance;
}

void MobileAds::start(StartCompletion completion) {
    ++startCount_;
    // A copy, so changing the configuration after start does not change what testDevicesAtStart
    // reports.
    testDevicesAtStart_ = requestConfiguration_.testDeviceIdentifiers;
    if (completion) {
        dispatch::MainQueue::shared().async(std::move(completion));
    }
}

void MobileAds::loadAd(AdFormat format, const std::string& adUnitID, const Request& /*request*/, LoadAnswer answer) {
    loads_.push_back({format, adUnitID});
    std::optional<AdError> error;
    // An empty unit id fails whatever outcome is scripted; otherwise only a format scripted with
    // an error description fails, and a format with no entry succeeds.
    if (adUnitID.empty()) {
        error = AdError{missingUnitDescription};
    } else if (auto found = outcomes_.find(format); found != outcomes_.end() && found->second.errorDescription) {
        error = AdError{*found->second.errorDescription};
    }
    // The outcome is fixed here, so setLoadOutcome called while an answer is queued does not
    // change it.
    dispatch::MainQueue::shared().async([answer = std::move(answer), error = std::move(error)] {
        if (answer) {
            answer(error);
        }
    });
}

std::size_t MobileAds::loadCount(AdFormat format) const {
    return static_cast<std::size_t>(
        std::count_if(loads_.begin(), loads_.end(), [format](const LoadRecord& load) { return load.format == format; }));
}

void MobileAds::reset() {
    requestConfiguration_ = RequestConfiguration{};
    startCount_ = 0;
    testDevicesAtStart_.clear();
    outcomes_.clear();
    // Must match the member's initial value for reset to equal a fresh process.
    reward_ = AdReward{1, "coins"};
    loads_.clear();
}

}  // namespace platform::ads
