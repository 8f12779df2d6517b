#pragma once

#include "Platform/WebKit/WKFrameInfo.h"
#include "Platform/WebKit/WKScriptMessage.h"

#include <string>

namespace platform::webkit {

class WKUserContentController;

// Receives the script messages posted under the name it was registered for. Called on the main queue.
class WKScriptMessageHandler {
public:
    virtual ~WKScriptMessageHandler() = default;

    virtual void userContentControllerDidReceiveScriptMessage(
        WKUserContentController& userContentController, const WKScriptMessage& message) = 0;

    // Asked before a message's body is read: false refuses the message (the handler says why), so a
    // sender that may not post never has its body copied, however large.
    virtual bool userContentControllerShouldReceiveScriptMessage(
        WKUserContentController& /*userContentController*/, const std::string& /*name*/, const WKFrameInfo& /*frame*/)
    {
        return true;
    }
};

}  // namespace platform::webkit
