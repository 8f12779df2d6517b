#pragma once

#include "Platform/Foundation/URL.h"

#include <optional>

namespace platform::webkit {

// The platform's cache policies, with its numbering (0 follows the protocol's own caching rules).
enum class URLRequestCachePolicy {
    useProtocolCachePolicy = 0,
    reloadIgnoringLocalCacheData = 1,
    returnCacheDataElseLoad = 2,
    returnCacheDataDontLoad = 3,
};

// A load request as a web view sees it. The URL is optional: navigation actions can carry a
// request without one, and the app must cope with that.
struct URLRequest {
    std::optional<platform::foundation::URL> url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;
    double timeoutInterval = 60.0;  // seconds

    URLRequest() = default;
    explicit URLRequest(std::optional<platform::foundation::URL> requestURL,
        URLRequestCachePolicy policy = URLRequestCachePolicy::useProtocolCachePolicy,
        double timeout = 60.0)
        : url(std::move(requestURL)), cachePolicy(policy), timeoutInterval(timeout)
    {
    }
};

}  // namespace platform::webkit
