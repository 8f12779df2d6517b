#pragma once

#include <chrono>

#include "Platform/Net/HTTPClient.h"

namespace pravix::test {

// While it lives, every request's own deadline is cut to `longest`, so a test waits for a
// deadline to run out instead of for its real length; a request that has no deadline keeps none,
// and the test still finds it. Header-only.
class ShortDeadlines {
public:
    explicit ShortDeadlines(std::chrono::milliseconds longest = std::chrono::milliseconds(300)) {
        platform::net::HTTPClient::shortenTimeoutsForTesting(longest);
    }
    ~ShortDeadlines() { platform::net::HTTPClient::shortenTimeoutsForTesting(std::nullopt); }
    ShortDeadlines(const ShortDeadlines&) = delete;
    ShortDeadlines& operator=(const ShortDeadlines&) = delete;
};

}  // namespace pravix::test
