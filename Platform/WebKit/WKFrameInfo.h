#pragma once

#include "Platform/WebKit/URLRequest.h"

namespace platform::webkit {

// The frame a script message or navigation came from: the page's main frame or a frame inside it
// (an iframe). `request.url` is the URL of the document that frame shows, which is what the app
// checks to know who sent a message.
struct WKFrameInfo {
    bool isMainFrame = true;
    URLRequest request;
};

}  // namespace platform::webkit
