#pragma once

#include "Platform/Foundation/URL.h"

#include <optional>

namespace platform::webkit {

// What the navigation delegate is asked about once a frame's document has answered and before it
// is shown: which frame it is for and where it came from (after redirects). Cancelling it leaves
// the frame without that document: none of it runs.
struct WKNavigationResponse {
    std::optional<platform::foundation::URL> url;
    // False for the document of a frame inside the page (an iframe or an object's frame).
    bool isForMainFrame = true;
};

}  // namespace platform::webkit
