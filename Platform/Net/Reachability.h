#pragma once

#include <optional>

namespace platform::net {

// Whether the device has general network connectivity (no particular host), from GLib's
// GNetworkMonitor. A monitor that cannot be had counts as not reachable.
class Reachability {
public:
    static bool isReachable();

    // Tests pin the answer with true or false; nullopt goes back to asking the monitor.
    static void setOverride(std::optional<bool> reachable);
};

}  // namespace platform::net
