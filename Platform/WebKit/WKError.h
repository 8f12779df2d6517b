#pragma once

#include <string>

namespace platform::webkit {

// Codes of the web-view error domain that the engines report.
enum class WKErrorCode {
    unknown = 1,
    webContentProcessTerminated = 2,
    webViewInvalidated = 3,
    javaScriptExceptionOccurred = 4,
    javaScriptResultTypeIsUnsupported = 5,
    navigationFailed = 100,  // a load that the engine could not complete (network, missing file)
};

// An error reported by a web view: a failed navigation or a failed script evaluation.
// `localizedDescription` is the text the app prints; for a script exception it is the engine's
// exception message, e.g. "ReferenceError: Can't find variable: loadPage".
struct WKError {
    WKErrorCode code = WKErrorCode::unknown;
    std::string localizedDescription;

    static WKError javaScriptException(std::string message)
    {
        return {WKErrorCode::javaScriptExceptionOccurred, std::move(message)};
    }

    friend bool operator==(const WKError&, const WKError&) = default;
};

}  // namespace platform::webkit
