#include "WebKitTestSupport.h"

namespace platform::webkit::test {
namespace {

struct Completion {
    bool called = false;
    std::optional<ScriptValue> result;
    std::optional<WKError> error;

    JavaScriptCompletion callback()
    {
        return [this](std::optional<ScriptValue> r, std::optional<WKError> e) {
            called = true;
            result = std::move(r);
            error = std::move(e);
        };
    }
};

class EvaluateJavaScriptTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        engine().definePageFunction("reloadPage");
        engine().definePageFunction("loadPage", ScriptValue("loaded"));
        engine().definePageFunction("nightModeSwitch", ScriptValue(2));
        engine().definePageFunction("closePage", WKError::javaScriptException("TypeError: null is not an object"));
    }
};

TEST_F(EvaluateJavaScriptTest, DeclaredAndUnknownFunctions)
{
    struct Case {
        std::string script;
        std::optional<ScriptValue> result;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"reloadPage()", std::nullopt, std::nullopt},
        {"loadPage(true, true, false)", ScriptValue("loaded"), std::nullopt},
        {"  loadPage (1)", ScriptValue("loaded"), std::nullopt},
        {"javascript:nightModeSwitch(1)", ScriptValue(2), std::nullopt},
        {"closePage()", std::nullopt, "TypeError: null is not an object"},
        {"handleEncryptedPayload('abc');", std::nullopt, "ReferenceError: Can't find variable: handleEncryptedPayload"},
        {"javascript:gotoResultPage()", std::nullopt, "ReferenceError: Can't find variable: gotoResultPage"},
        {"document.querySelector(\"#launchScreenBtn\").click()", std::nullopt,
            "ReferenceError: Can't find variable: document"},
        {"var meta = 1;", std::nullopt, std::nullopt},  // no call: runs without a result
    };
    for (const auto& c : cases) {
        Completion completion;
        webView->evaluateJavaScript(c.script, completion.callback());
        EXPECT_FALSE(completion.called) << "never inside the call: " << c.script;
        drain();
        ASSERT_TRUE(completion.called) << c.script;
        EXPECT_EQ(completion.result, c.result) << c.script;
        if (c.error) {
            ASSERT_TRUE(completion.error.has_value()) << c.script;
            EXPECT_EQ(completion.error->code, WKErrorCode::javaScriptExceptionOccurred);
            EXPECT_EQ(completion.error->localizedDescription, *c.error);
        } else {
            EXPECT_FALSE(completion.error.has_value()) << c.script << ": " << completion.error->localizedDescription;
        }
    }
}

TEST_F(EvaluateJavaScriptTest, EveryScriptIsRecordedInOrderWithOrWithoutCompletion)
{
    webView->evaluateJavaScript("reloadPage()");
    webView->evaluateJavaScript("unknown()");
    webView->evaluateJavaScript("loadPage(false, false)", [](auto, auto) {});
    EXPECT_EQ(engine().evaluatedScripts(),
        (std::vector<std::string>{"reloadPage()", "unknown()", "loadPage(false, false)"}));
    EXPECT_EQ(drain(), 3u);
}

TEST_F(EvaluateJavaScriptTest, ALongRunKeepsTheLatestScriptsOnly)
{
    constexpr std::size_t history = platform::webkit::HeadlessWebEngine::scriptHistory;
    for (std::size_t i = 0; i < 5 * history; ++i) {
        webView->evaluateJavaScript("step(" + std::to_string(i) + ")");
    }
    const auto& kept = engine().evaluatedScripts();
    ASSERT_GE(kept.size(), history);
    EXPECT_LE(kept.size(), 2 * history);
    for (std::size_t i = 0; i < kept.size(); ++i) {  // the latest, still in order
        ASSERT_EQ(kept[i], "step(" + std::to_string(5 * history - kept.size() + i) + ")");
    }
    drain();
}

TEST_F(EvaluateJavaScriptTest, CompletionsArriveInOrderAfterTheCallerReturns)
{
    std::vector<std::string> order;
    webView->evaluateJavaScript("loadPage()", [&](auto, auto) { order.push_back("first"); });
    webView->evaluateJavaScript("nope()", [&](auto, auto) { order.push_back("second"); });
    order.push_back("caller");
    drain();
    EXPECT_EQ(order, (std::vector<std::string>{"caller", "first", "second"}));
}

TEST_F(EvaluateJavaScriptTest, APageFunctionSeesItsArgumentsAndMayActOnThePage)
{
    std::string received;
    engine().definePageFunction("triggerEncryption", HeadlessWebEngine::PageFunction([&](const std::string& arguments) {
        received = arguments;
        engine().simulateNavigation(url("https://example.com/after"));
        return HeadlessWebEngine::PageFunctionResult(ScriptValue(true));
    }));
    Completion completion;
    webView->evaluateJavaScript("triggerEncryption({\"device_id\":\"a)b\",\"token\":\"t\"})", completion.callback());
    drain();
    EXPECT_EQ(received, "{\"device_id\":\"a)b\",\"token\":\"t\"}");
    EXPECT_EQ(currentURLText(), "https://example.com/after");
    EXPECT_EQ(completion.result, ScriptValue(true));
}

TEST_F(EvaluateJavaScriptTest, AFunctionRemovedBeforeTheScriptRunsIsMissing)
{
    Completion completion;
    webView->evaluateJavaScript("loadPage()", completion.callback());
    engine().removePageFunction("loadPage");
    drain();
    ASSERT_TRUE(completion.error.has_value());
    EXPECT_EQ(completion.error->localizedDescription, "ReferenceError: Can't find variable: loadPage");
}

TEST_F(EvaluateJavaScriptTest, AWebViewThatGoesAwayStillCompletesWithAnError)
{
    Completion completion;
    webView->evaluateJavaScript("loadPage()", completion.callback());
    webView.reset();
    drain();
    ASSERT_TRUE(completion.called);
    ASSERT_TRUE(completion.error.has_value());
    EXPECT_EQ(completion.error->code, WKErrorCode::webViewInvalidated);
}

}  // namespace
}  // namespace platform::webkit::test
