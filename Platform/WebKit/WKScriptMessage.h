#pragma once

#include "Platform/WebKit/ScriptValue.h"
#include "Platform/WebKit/WKFrameInfo.h"

#include <string>

namespace platform::webkit {

// What a page posted with `window.webkit.messageHandlers.<name>.postMessage(body)`.
// `frameInfo.request.url` is the URL of the page that posted it.
struct WKScriptMessage {
    std::string name;
    ScriptValue body;
    WKFrameInfo frameInfo;
};

}  // namespace platform::webkit
