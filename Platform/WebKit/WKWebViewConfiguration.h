#pragma once

#include "Platform/WebKit/WKPreferences.h"
#include "Platform/WebKit/WKUserContentController.h"

#include <memory>

namespace platform::webkit {

// The settings a web view is made with. Web views made with the same configuration share its
// preferences and content controller, and changes made through a web view's `configuration()`
// after it was made still apply to it.
class WKWebViewConfiguration {
public:
    WKWebViewConfiguration();

    WKPreferences& preferences() { return *preferences_; }
    const WKPreferences& preferences() const { return *preferences_; }

    WKUserContentController& userContentController() { return *userContentController_; }
    const WKUserContentController& userContentController() const { return *userContentController_; }

private:
    std::shared_ptr<WKPreferences> preferences_;
    std::shared_ptr<WKUserContentController> userContentController_;
};

}  // namespace platform::webkit
