#pragma once

#include "Platform/WebKit/WKScriptMessage.h"

namespace platform::webkit {

class WKUserContentController;

// Receives the script messages posted under the name it was registered for. Called on the main queue.
class WKScriptMessageHandler {
public:
    virtual ~WKScriptMessageHandler() = default;

    virtual void userContentControllerDidReceiveScriptMessage(
        WKUserContentController& userContentController, const WKScriptMessage& message) = 0;
};

}  // namespace platform::webkit
