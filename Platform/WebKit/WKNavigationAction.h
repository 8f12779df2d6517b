#pragma once

#include "Platform/WebKit/URLRequest.h"
#include "Platform/WebKit/WKFrameInfo.h"

#include <cstdint>

namespace platform::webkit {

enum class WKNavigationType {
    linkActivated,
    formSubmitted,
    backForward,
    reload,
    formResubmitted,
    other,  // loads started by the app, script-driven navigations
};

enum class WKNavigationActionPolicy { cancel, allow };

// What the navigation delegate is asked about: where the navigation wants to go and why.
struct WKNavigationAction {
    URLRequest request;
    WKNavigationType navigationType = WKNavigationType::other;
    // The frame that started it (for app-started loads the main frame, with the page it shows).
    // A redirect keeps the frame that started the navigation it redirects.
    WKFrameInfo sourceFrame;
    // True when a server answered an allowed navigation with a redirect to `request`: no page
    // asked for this URL.
    bool isRedirect = false;
};

// One navigation of a web view, as reported to didFinish/didFail. Identifiers count up per engine.
struct WKNavigation {
    std::uint64_t identifier = 0;
    URLRequest request;
};

}  // namespace platform::webkit
