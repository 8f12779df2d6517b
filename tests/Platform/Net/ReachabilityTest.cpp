/*
 * Checks that a reachability override wins in either direction, and that clearing it with nullopt
 * falls back to the answer of the GIO default network monitor.
 */
#include "Platform/Net/Reachability.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(Reachability, AnOverrideWinsAndClearingItAsksTheNetworkMonitor) {
    Reachability::setOverride(false);
    EXPECT_FALSE(Reachability::isReachable());
    Reachability::setOverride(true);
    EXPECT_TRUE(Reachability::isReachable());

    Reachability::setOverride(std::nullopt);
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(Reachability::isReachable(), g_network_monitor_get_network_available(monitor) == TRUE);
}

}  // namespace
}  // namespace platform::net
