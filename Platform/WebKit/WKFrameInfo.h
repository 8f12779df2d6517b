#pragma once

#include "Platform/WebKit/URLRequest.h"

namespace platform::webkit {

// The frame a script message or navigation came from. `request.url` is the URL of the page in that
// frame, which is what the app checks to know who sent a message.
struct WKFrameInfo {
    bool isMainFrame = true;
    URLRequest request;
};

}  // namespace platform::webkit
