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
    WKFrameInfo sourceFrame;  // the page that started it; an empty request for app-started loads
};

// One navigation of a web view, as reported to didFinish/didFail. Identifiers count up per engine.
struct WKNavigation {
    std::uint64_t identifier = 0;
    URLRequest request;
};

}  // namespace platform::webkit
