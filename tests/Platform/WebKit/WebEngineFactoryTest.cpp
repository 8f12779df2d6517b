/*
 * Checks that WebEngineFactory::setDefault decides the engine each new WKWebView is built with.
 * With a factory installed, the web view's calls reach the FakeEngine in the order made. After the
 * default is set to null, new web views get a HeadlessWebEngine again.
 */
#include "WebKitTestSupport.h"

#include "Platform/WebKit/WebEngineFactory.h"

namespace platform::webkit::test {
namespace {

// An engine that only remembers what it was asked, to see that the web view forwards to it.
class FakeEngine : public WebEngine {
public:
    // Keeps a reference to the test's log, so the log must outlive the engine.
    explicit FakeEngine(std::vector<std::string>& log) : log_(log) {}
    void loadRequest(const URLRequest& request) override { log_.push_back("load " + request.url->absoluteString()); }
    void loadFileURL(const platform::foundation::URL& url, const platform::foundation::URL&) override
    {
        log_.push_back("file " + url.absoluteString());
    }
    std::optional<platform::foundation::URL> currentURL() const override { return std::nullopt; }
    bool canGoBack() const override { return false; }
    void goBack() override { log_.push_back("back"); }
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion) override { log_.push_back("js " + script); }
    void setInspectable(bool) override { log_.push_back("inspectable"); }
    void setAllowsBackForwardNavigationGestures(bool) override {}

private:
    std::vector<std::string>& log_;
};

TEST(WebEngineFactory, TheChosenEngineServesNewWebViewsAndHeadlessIsTheDefault)
{
    std::vector<std::string> log;
    // Installed before the web view is made, since the factory is consulted when a new WKWebView
    // is built.
    WebEngineFactory::setDefault([&log](WebEngineHost&) { return std::make_unique<FakeEngine>(log); });
    auto webView = std::make_shared<WKWebView>();
    webView->loadRequest(URLRequest(url("https://example.com/")));
    webView->goBack();
    webView->evaluateJavaScript("f()");
    webView->setInspectable(true);
    // The "back" entry shows that goBack is forwarded even though this engine's canGoBack reports
    // false.
    EXPECT_EQ(log, (std::vector<std::string>{"load https://example.com/", "back", "js f()", "inspectable"}));
    EXPECT_EQ(dynamic_cast<HeadlessWebEngine*>(&webView->engine()), nullptr);

    // Null restores the headless default, so web views made later no longer get a FakeEngine
    // writing to this test's local log.
    WebEngineFactory::setDefault(nullptr);
    auto headless = std::make_shared<WKWebView>();
    EXPECT_NE(dynamic_cast<HeadlessWebEngine*>(&headless->engine()), nullptr);
}

}  // namespace
}  // namespace platform::webkit::test
