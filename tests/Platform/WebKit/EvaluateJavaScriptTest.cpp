/*
 * Tests evaluateJavaScript on a web view backed by the headless engine, whose page functions SetUp
 * declares with fixed results or errors. A call records its script at once. The page runs the
 * script in a later main-queue step, and a completion, when one is given, receives its result or
 * WKError in a further step, so each test calls drain() before checking. The Completion helper
 * keeps what its callback received. The last test checks that a completion reaches the app before
 * any navigation or script message the page produces after running the script.
 */
#include "WebKitTestSupport.h"

#include <functional>

#include "Platform/WebKit/WKScriptMessageHandler.h"
#include "Platform/WebKit/WKUserContentController.h"

namespace platform::webkit::test {
namespace {

// Collects one completion's outcome. The callback captures this, so the Completion must stay in
// place until drain() has delivered it; each test keeps it as a local for that whole span.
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
        // A function declared with an error makes a call to it complete with that error instead of
        // a result; one declared with no value, like reloadPage, completes with neither.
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
    // Leading spaces, a space before the parenthesis and a javascript: prefix still reach the
    // declared function. Any undeclared name, document included, fails with a ReferenceError
    // naming it. A script with no call completes with neither a result nor an error.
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
        // The completion is asynchronous: it must not have run while evaluateJavaScript was still
        // on the stack.
        EXPECT_FALSE(completion.called) << "never inside the call: " << c.script;
        drain();
        ASSERT_TRUE(completion.called) << c.script;
        EXPECT_EQ(completion.result, c.result) << c.script;
        if (c.error) {
            ASSERT_TRUE(completion.error.has_value()) << c.script;
            // An error thrown by a declared function and a missing name share this code; only the
            // description tells them apart.
            EXPECT_EQ(completion.error->code, WKErrorCode::javaScriptExceptionOccurred);
            EXPECT_EQ(completion.error->localizedDescription, *c.error);
        } else {
            // The streamed description is evaluated only when the expectation fails, that is, only
            // when an error is present to dereference.
            EXPECT_FALSE(completion.error.has_value()) << c.script << ": " << completion.error->localizedDescription;
        }
    }
}

TEST_F(EvaluateJavaScriptTest, EveryScriptIsRecordedInOrderWithOrWithoutCompletion)
{
    webView->evaluateJavaScript("reloadPage()");
    webView->evaluateJavaScript("unknown()");
    webView->evaluateJavaScript("loadPage(false, false)", [](auto, auto) {});
    // Scripts are recorded when evaluateJavaScript is called, before any of them runs. This
    // includes scripts without a completion and scripts naming unknown functions.
    EXPECT_EQ(engine().evaluatedScripts(),
        (std::vector<std::string>{"reloadPage()", "unknown()", "loadPage(false, false)"}));
    // The page runs each script in a step of its own; the one with a completion hands its outcome
    // back in one more.
    EXPECT_EQ(drain(), 4u);
}

TEST_F(EvaluateJavaScriptTest, ALongRunKeepsTheLatestScriptsOnly)
{
    constexpr std::size_t history = platform::webkit::HeadlessWebEngine::scriptHistory;
    for (std::size_t i = 0; i < 5 * history; ++i) {
        webView->evaluateJavaScript("step(" + std::to_string(i) + ")");
    }
    const auto& kept = engine().evaluatedScripts();
    ASSERT_GE(kept.size(), history);
    // The bound allows trimming in batches: anything from history up to twice that may be kept, as
    // long as the oldest ones go first.
    EXPECT_LE(kept.size(), 2 * history);
    for (std::size_t i = 0; i < kept.size(); ++i) {  // the latest, still in order
        // The expected index counts back from the last script: with a history of 4 and 6 scripts
        // kept, kept[0] must be step(20 - 6 + 0) = step(14).
        ASSERT_EQ(kept[i], "step(" + std::to_string(5 * history - kept.size() + i) + ")");
    }
    drain();
}

TEST_F(EvaluateJavaScriptTest, CompletionsArriveInOrderAfterTheCallerReturns)
{
    std::vector<std::string> order;
    webView->evaluateJavaScript("loadPage()", [&](auto, auto) { order.push_back("first"); });
    webView->evaluateJavaScript("nope()", [&](auto, auto) { order.push_back("second"); });
    // "caller" is pushed after both calls have returned yet must come first. The failing nope()
    // still gets its completion, in call order.
    order.push_back("caller");
    drain();
    EXPECT_EQ(order, (std::vector<std::string>{"caller", "first", "second"}));
}

TEST_F(EvaluateJavaScriptTest, APageFunctionSeesItsArgumentsAndMayActOnThePage)
{
    std::string received;
    // The function receives its argument text as written, unparsed; the ")" inside the quoted
    // string must not end it. It may act on the page while the script runs, here by navigating,
    // and its return value becomes the completion's result.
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
    // The function is looked up when the script runs, not when it is queued, so removing it in
    // between turns the call into a ReferenceError.
    engine().removePageFunction("loadPage");
    drain();
    ASSERT_TRUE(completion.error.has_value());
    EXPECT_EQ(completion.error->localizedDescription, "ReferenceError: Can't find variable: loadPage");
}

TEST_F(EvaluateJavaScriptTest, AWebViewThatGoesAwayStillCompletesWithAnError)
{
    Completion completion;
    webView->evaluateJavaScript("loadPage()", completion.callback());
    // Destroying the view while a script is still queued must still call the completion, now with
    // webViewInvalidated.
    webView.reset();
    drain();
    ASSERT_TRUE(completion.called);
    ASSERT_TRUE(completion.error.has_value());
    EXPECT_EQ(completion.error->code, WKErrorCode::webViewInvalidated);
}

}  // namespace
}  // namespace platform::webkit::test

namespace platform::webkit::test {
namespace {

// A page that has run a script and then acts (navigates, posts a message, finishes a load) never
// gets that act to the app before the script's completion: the app's state after the completion
// is the one the page's next command must meet. Each case: the script runs, its outcome is on its
// way, and the page acts before the main queue has handed the outcome over.
TEST_F(EvaluateJavaScriptTest, ACompletionIsNeverOvertakenByALaterEventOfThePage)
{
    // Appends "message" to the shared order for each delivered message. It holds a reference, so
    // order must outlive it; both are locals of this test.
    class OrderRecorder : public WKScriptMessageHandler {
    public:
        explicit OrderRecorder(std::vector<std::string>& order) : order_(order) {}
        void userContentControllerDidReceiveScriptMessage(WKUserContentController&, const WKScriptMessage&) override
        {
            order_.push_back("message");
        }

    private:
        std::vector<std::string>& order_;
    };
    struct Case {
        std::string name;
        std::function<void(HeadlessWebEngine&)> act;
        std::string event;
    };
    std::vector<std::string> order;
    // The controller holds handlers weakly, so this shared_ptr keeps the recorder alive for the
    // whole test.
    auto recorder = std::make_shared<OrderRecorder>(order);
    webView->configuration().userContentController().addScriptMessageHandler(recorder, "report");
    const platform::foundation::URL command = url("https://bridge.example/load-home");
    const std::vector<Case> cases = {
        {"navigation", [&](HeadlessWebEngine& page) { page.simulateNavigation(command); }, "navigation"},
        {"message", [](HeadlessWebEngine& page) { page.simulateScriptMessage("report", ScriptValue(1)); }, "message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        delegate->actions.clear();
        // With cancel the delegate is still asked, so its actions grow, but the page does not
        // move; each case therefore starts from the same page.
        delegate->mode = RecordingDelegate::Mode::cancel;
        // The page runs the script when the queue reaches it; the test's block comes next, while
        // the outcome is still on its way.
        webView->evaluateJavaScript("loadPage(true, true, true)", [&](auto, auto) { order.push_back("completion"); });
        // Queued after the script's step, this block runs while the completion's delivery is still
        // pending. A navigation shows only as a new delegate action, so the block records it
        // itself right after act returns; the handler records a message during act. Either way,
        // "completion" comes first only if the engine hands over the pending completion before
        // passing the page's act on.
        platform::dispatch::MainQueue::shared().async([&] {
            const auto before = delegate->actions.size();
            c.act(engine());
            if (delegate->actions.size() > before) {
                order.push_back("navigation");
            }
        });
        drain();
        EXPECT_EQ(order, (std::vector<std::string>{"completion", c.event}));
    }

}

}  // namespace
}  // namespace platform::webkit::test
