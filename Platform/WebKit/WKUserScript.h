#pragma once

#include <string>

namespace platform::webkit {

enum class WKUserScriptInjectionTime {
    atDocumentStart,  // before the page's own scripts run
    atDocumentEnd,    // once the document has been parsed, before subresources finish
};

// A script the engine runs in every page it loads, at the given time.
struct WKUserScript {
    std::string source;
    WKUserScriptInjectionTime injectionTime = WKUserScriptInjectionTime::atDocumentEnd;
    bool forMainFrameOnly = true;

    friend bool operator==(const WKUserScript&, const WKUserScript&) = default;
};

}  // namespace platform::webkit
