#include "Pravix/Shell/WebHelpers.h"

#include "Platform/Foundation/Console.h"
#include "Platform/WebKit/WKWebView.h"

namespace pravix {

void injectJS(platform::webkit::WKWebView& webView, const std::string& script) {
    platform::foundation::Console::print("injecting js - " + script);
    webView.evaluateJavaScript(script, [](std::optional<platform::webkit::ScriptValue>,
                                          std::optional<platform::webkit::WKError> error) {
        if (error) {
            platform::foundation::Console::print("js exception: " + error->localizedDescription);
        }
    });
}

}  // namespace pravix
