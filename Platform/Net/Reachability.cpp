#include "Platform/Net/Reachability.h"

#include <gio/gio.h>

#include <atomic>

namespace platform::net {
namespace {

// -1: ask the monitor; 0 or 1: the pinned answer.
std::atomic<int> pinned{-1};

}  // namespace

bool Reachability::isReachable() {
    int value = pinned.load();
    if (value >= 0) {
        return value == 1;
    }
    GNetworkMonitor* monitor = g_network_monitor_get_default();  // owned by GIO, never freed
    return monitor != nullptr && g_network_monitor_get_network_available(monitor) == TRUE;
}

void Reachability::setOverride(std::optional<bool> reachable) {
    pinned.store(reachable ? (*reachable ? 1 : 0) : -1);
}

}  // namespace platform::net
