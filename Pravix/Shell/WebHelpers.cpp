/*
 * Two bridges from app code to web content. injectJS runs a script in a web view and logs it
 * together with any error. openInSafari presents a link in a browser view over a given controller.
 * Both return at once; the script's outcome arrives later, in the completion handler.
 */
#include "Pravix/Shell/WebHelpers.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/URL.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/WKWebView.h"

namespace pravix {

void injectJS(platform::webkit::WKWebView& webView, const std::string& script) {
    platform::foundation::Console::print("injecting js - " + script);
    webView.evaluateJavaScript(script, [](std::optional<platform::webkit::ScriptValue>,
                                          std::optional<platform::webkit::WKError> error) {
        // Only a failure is logged; a successful result value is dropped.
        if (error) {
            platform::foundation::Console::print("js exception: " + error->localizedDescription);
        }
    });
}

void openInSafari(const std::string& urlText, const std::shared_ptr<platform::uikit::UIViewController>& presenter) {
    namespace safari = platform::safariservices;
    const auto url = platform::foundation::URL::fromString(urlText);
    // Unparsable text or a null presenter returns before any browser view is made.
    if (!url || !presenter) {
        return;
    }
    safari::SFSafariViewControllerConfiguration configuration;
    configuration.entersReaderIfAvailable = false;
    // Only web pages can be shown in a browser view (anything else would stop the platform's
    // app), so other schemes are dropped here without a word.
    auto browser = safari::SFSafariViewController::create(*url, configuration);
    if (!browser) {
        return;
    }
    // Logged only once the browser view exists, so dropped links leave no line.
    platform::foundation::Console::print("url shown externally: " + url->absoluteString());
    presenter->presentViewController(browser, true);
}

}  // namespace pravix
