#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Ads/AdTypes.h"

namespace platform::ads {

// Settings that apply to every ad request of the process.
struct RequestConfiguration {
    // Devices that receive test ads instead of live ones.
    std::vector<std::string> testDeviceIdentifiers;
};

// How the loads of one ad format turn out (scripted; no ads service is reachable from here).
struct LoadOutcome {
    // Absent: the load gives an ad; present: it fails with this description.
    std::optional<std::string> errorDescription;

    static LoadOutcome success() { return {}; }
    static LoadOutcome failure(std::string description) { return {std::move(description)}; }
};

// One load that was asked for.
struct LoadRecord {
    AdFormat format;
    std::string adUnitID;
};

// The ads SDK's process-wide entry point. The SDK takes its application id from the app's own
// configuration, not from a call. No ads service is reachable from here: starting records that it
// happened, and loads turn out as scripted (they give an ad unless told otherwise; a load without
// a unit id always fails). Every answer arrives on the main queue, never inside the call that
// asked. Main queue only.
class MobileAds {
public:
    using StartCompletion = std::function<void()>;
    // Called with the error of a failed load, or with nothing when it gave an ad.
    using LoadAnswer = std::function<void(std::optional<AdError> error)>;

    static MobileAds& shared();

    RequestConfiguration& requestConfiguration() { return requestConfiguration_; }
    const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }

    // Starts the SDK; the completion, if any, runs later on the main queue. Starting again is
    // harmless and counted.
    void start(StartCompletion completion = nullptr);

    // Used by InterstitialAd::load and RewardedAd::load: records the load and queues its answer.
    void loadAd(AdFormat format, const std::string& adUnitID, const Request& request, LoadAnswer answer);

    // --- Host and test side ---

    bool isStarted() const { return startCount_ > 0; }
    std::size_t startCount() const { return startCount_; }
    // Test devices in force at the most recent start.
    const std::vector<std::string>& testDevicesAtStart() const { return testDevicesAtStart_; }

    // How the loads of `format` asked for from now on turn out.
    void setLoadOutcome(AdFormat format, LoadOutcome outcome) { outcomes_[format] = std::move(outcome); }
    // The reward that rewarded ads loaded from now on carry (none: the ads report no reward).
    void setRewardOfLoadedAds(std::optional<AdReward> reward) { reward_ = std::move(reward); }
    const std::optional<AdReward>& rewardOfLoadedAds() const { return reward_; }

    // Every load asked for, oldest first.
    const std::vector<LoadRecord>& loads() const { return loads_; }
    std::size_t loadCount(AdFormat format) const;

    // Back to the state of a fresh process: not started, no test devices, loads succeed with a
    // reward of 1 "coins", nothing recorded. For tests.
    void reset();

    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

private:
    MobileAds() = default;

    static constexpr const char* missingUnitDescription = "Cannot load an ad without an ad unit ID.";

    RequestConfiguration requestConfiguration_;
    std::size_t startCount_ = 0;
    std::vector<std::string> testDevicesAtStart_;
    std::map<AdFormat, LoadOutcome> outcomes_;
    std::optional<AdReward> reward_ = AdReward{1, "coins"};
    std::vector<LoadRecord> loads_;
};

}  // namespace platform::ads
