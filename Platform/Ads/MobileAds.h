#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::ads {

// Settings that apply to every ad request of the process.
struct RequestConfiguration {
    // Devices that receive test ads instead of live ones.
    std::vector<std::string> testDeviceIdentifiers;
};

// The ads SDK's process-wide entry point. The SDK takes its application id from the app's own
// configuration, not from a call; starting it only records that it was started, since no ads
// service is reachable from here. Main thread only.
class MobileAds {
public:
    static MobileAds& shared();

    RequestConfiguration& requestConfiguration() { return requestConfiguration_; }
    const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }

    // Starts the SDK (no completion handler). Starting again is harmless and counted.
    void start();

    bool isStarted() const { return startCount_ > 0; }
    std::size_t startCount() const { return startCount_; }
    // Test devices in force at the most recent start.
    const std::vector<std::string>& testDevicesAtStart() const { return testDevicesAtStart_; }

    // Back to the state of a fresh process (tests).
    void reset();

    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

private:
    MobileAds() = default;

    RequestConfiguration requestConfiguration_;
    std::size_t startCount_ = 0;
    std::vector<std::string> testDevicesAtStart_;
};

}  // namespace platform::ads
