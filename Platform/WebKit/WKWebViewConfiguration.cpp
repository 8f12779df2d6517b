/*
 * Makes a fresh preferences object and content controller, shared by every web view given this
 * configuration.
 */
#include "Platform/WebKit/WKWebViewConfiguration.h"

namespace platform::webkit {

WKWebViewConfiguration::WKWebViewConfiguration()
    : preferences_(std::make_shared<WKPreferences>()),
      userContentController_(std::make_shared<WKUserContentController>())
{
}

}  // namespace platform::webkit
