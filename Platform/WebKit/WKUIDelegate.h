#pragma once

namespace platform::webkit {

// The web view's UI delegate, held weakly. The app only ever sets one that implements none of the
// platform's optional callbacks, so this interface has none either, and the engines behave as the
// platform does for such a delegate: page alerts, confirms and prompts complete without showing
// anything, and requests to open new windows are ignored.
class WKUIDelegate {
public:
    virtual ~WKUIDelegate() = default;
};

}  // namespace platform::webkit
