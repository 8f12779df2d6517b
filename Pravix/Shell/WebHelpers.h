#pragma once

#include <memory>
#include <string>

namespace platform::webkit {
class WKWebView;
}
namespace platform::uikit {
class UIViewController;
}

namespace pravix {

// Evaluates `script` in `webView`, printing "injecting js - " and the script first, and
// "js exception: " with the error's description when the evaluation fails. The result is ignored.
void injectJS(platform::webkit::WKWebView& webView, const std::string& script);

// Shows an http or https link in a browser view presented from `presenter`, animated. Text that is
// not a valid URL, and URLs of any other scheme, are ignored.
void openInSafari(const std::string& urlText, const std::shared_ptr<platform::uikit::UIViewController>& presenter);

}  // namespace pravix
