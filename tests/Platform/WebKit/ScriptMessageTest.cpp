/*
 * Tests how script messages travel from the page to the app. The user content controller maps
 * exact handler names to handlers it holds weakly. The headless engine's simulated messages reach
 * those handlers with their body and sending frame, and a handler may first judge the sender
 * before the body is produced. Registrations are mirrored into the engine's list of names. User
 * scripts added to the controller are injected at document end of each finished main-frame page.
 */
#include "WebKitTestSupport.h"

#include "Platform/WebKit/WKScriptMessageHandler.h"

namespace platform::webkit::test {
namespace {

// Keeps a copy of each message delivered to it, in arrival order.
class RecordingHandler : public WKScriptMessageHandler {
public:
    std::vector<WKScriptMessage> received;
    void userContentControllerDidReceiveScriptMessage(WKUserContentController&, const WKScriptMessage& message) override
    {
        received.push_back(message);
    }
};

class ScriptMessageTest : public WebViewTest {
protected:
    WKUserContentController& controller() { return webView->configuration().userContentController(); }
};

TEST_F(ScriptMessageTest, MessagesGoToTheHandlerOfTheirNameWithBodyAndSenderPage)
{
    auto encrypt = std::make_shared<RecordingHandler>();
    auto other = std::make_shared<RecordingHandler>();
    ASSERT_TRUE(controller().addScriptMessageHandler(encrypt, "encryptPayload"));
    ASSERT_TRUE(controller().addScriptMessageHandler(other, "other"));
    webView->loadRequest(URLRequest(url("file:///app/home.html?x=1")));

    // simulateScriptMessage reports whether a live handler was found under the name, and names
    // match case-sensitively.
    EXPECT_TRUE(engine().simulateScriptMessage("encryptPayload", "secret text"));
    EXPECT_FALSE(engine().simulateScriptMessage("EncryptPayload", "names are exact"));

    ASSERT_EQ(encrypt->received.size(), 1u);
    EXPECT_TRUE(other->received.empty());
    const auto& message = encrypt->received[0];
    EXPECT_EQ(message.name, "encryptPayload");
    EXPECT_EQ(message.body.stringValue(), "secret text");
    // The sender is the main frame, carrying the request of the page loaded above.
    EXPECT_TRUE(message.frameInfo.isMainFrame);
    ASSERT_TRUE(message.frameInfo.request.url.has_value());
    EXPECT_EQ(message.frameInfo.request.url->absoluteString(), "file:///app/home.html?x=1");
}

// A handler that takes messages from one page only.
class OnePageHandler : public RecordingHandler {
public:
    std::vector<std::string> asked;
    bool userContentControllerShouldReceiveScriptMessage(
        WKUserContentController&, const std::string& name, const WKFrameInfo& frame) override
    {
        const std::string page = frame.request.url ? frame.request.url->absoluteString() : "";
        asked.push_back(name + " " + page);
        return frame.isMainFrame && page == "file:///app/home.html";
    }
};

TEST_F(ScriptMessageTest, TheSenderIsJudgedBeforeTheBodyIsRead)
{
    auto handler = std::make_shared<OnePageHandler>();
    ASSERT_TRUE(controller().addScriptMessageHandler(handler, "encryptPayload"));
    struct Case {
        const char* name;
        WKFrameInfo sender;
        bool read;
    };
    const std::vector<Case> cases = {
        {"another page", {true, URLRequest(url("https://evil.example/page.html"))}, false},
        {"a frame of the page", {false, URLRequest(url("file:///app/home.html"))}, false},
        {"the page", {true, URLRequest(url("file:///app/home.html"))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler->received.clear();
        bool read = false;
        // The body is passed as a function so it is produced only after the handler accepts the
        // sender. The call returns true even for a refused sender, so its result does not say
        // whether the handler accepted.
        EXPECT_TRUE(controller().didReceiveScriptMessage("encryptPayload", c.sender, [&read] {
            read = true;
            return ScriptValue("body");
        }));
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(handler->received.size(), c.read ? 1u : 0u);
    }
    // There is one question per message, whether accepted or not.
    EXPECT_EQ(handler->asked.size(), cases.size());
    // A message through the headless engine is asked about the same way.
    webView->loadRequest(URLRequest(url("https://evil.example/page.html")));
    handler->received.clear();
    // The engine sends as the page currently loaded, which the handler refuses. True still comes
    // back although nothing was delivered.
    EXPECT_TRUE(engine().simulateScriptMessage("encryptPayload", "from elsewhere"));
    EXPECT_TRUE(handler->received.empty());
    EXPECT_EQ(handler->asked.back(), "encryptPayload https://evil.example/page.html");
}

TEST_F(ScriptMessageTest, HandlersAreHeldWeakly)
{
    auto handler = std::make_shared<RecordingHandler>();
    std::weak_ptr<RecordingHandler> watch = handler;
    ASSERT_TRUE(controller().addScriptMessageHandler(handler, "encryptPayload"));
    // Dropping the only strong reference frees the handler, leaving the name with no live handler.
    handler.reset();

    EXPECT_TRUE(watch.expired()) << "the registration must not keep its handler alive";
    EXPECT_FALSE(engine().simulateScriptMessage("encryptPayload", "lost"));

    // The name of a handler that has gone can be taken again.
    auto replacement = std::make_shared<RecordingHandler>();
    // An expired registration does not block its name.
    EXPECT_TRUE(controller().addScriptMessageHandler(replacement, "encryptPayload"));
    EXPECT_TRUE(engine().simulateScriptMessage("encryptPayload", "found"));
    EXPECT_EQ(replacement->received.size(), 1u);
}

TEST_F(ScriptMessageTest, ALiveNameIsNotTakenTwiceAndRemovalStopsDelivery)
{
    auto first = std::make_shared<RecordingHandler>();
    auto second = std::make_shared<RecordingHandler>();
    ASSERT_TRUE(controller().addScriptMessageHandler(first, "encryptPayload"));
    // A second add under a live name fails and leaves the first handler in place.
    EXPECT_FALSE(controller().addScriptMessageHandler(second, "encryptPayload"));
    EXPECT_EQ(engine().registeredMessageHandlerNames(), std::vector<std::string>{"encryptPayload"});

    engine().simulateScriptMessage("encryptPayload", 1);
    // Removal also clears the name from the engine, so the next message finds no handler.
    controller().removeScriptMessageHandlerForName("encryptPayload");
    EXPECT_FALSE(engine().simulateScriptMessage("encryptPayload", 2));
    EXPECT_EQ(first->received.size(), 1u);
    EXPECT_TRUE(second->received.empty());
    EXPECT_TRUE(engine().registeredMessageHandlerNames().empty()) << "the engine follows the controller";
}

TEST_F(ScriptMessageTest, BodiesKeepTheirType)
{
    auto handler = std::make_shared<RecordingHandler>();
    controller().addScriptMessageHandler(handler, "m");
    // One body of each kind, including null and a nested array and dictionary.
    const std::vector<ScriptValue> bodies = {
        ScriptValue("text"),
        ScriptValue(42),
        ScriptValue(true),
        ScriptValue(nullptr),
        ScriptValue::array({1, "two"}),
        ScriptValue::dictionary({{"plain", "x"}, {"n", 1.5}}),
    };
    for (const auto& body : bodies) {
        engine().simulateScriptMessage("m", body);
    }
    ASSERT_EQ(handler->received.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(handler->received[i].body, bodies[i]) << i;
    }
    // stringValue is empty for a number rather than a converted text.
    EXPECT_FALSE(handler->received[1].body.stringValue().has_value()) << "a number is no text";
}

TEST_F(ScriptMessageTest, UserScriptsAreInjectedIntoEveryFinishedPageOfTheMainFrame)
{
    const WKUserScript viewport{"var meta = document.createElement('meta');",
        WKUserScriptInjectionTime::atDocumentEnd, true};
    controller().addUserScript(viewport);
    EXPECT_EQ(controller().userScripts(), std::vector<WKUserScript>{viewport});

    webView->loadRequest(URLRequest(url("file:///app/onboarding.html")));
    // Scripts set for document end run only once the load finishes on drain(), not during
    // loadRequest.
    EXPECT_TRUE(engine().injectedUserScripts().empty()) << "document end comes after loading";
    drain();
    // A fragment change is a navigation of its own that also finishes, so the script is injected
    // again with the new URL.
    engine().simulateNavigation(url("file:///app/onboarding.html#plan"));
    drain();

    const auto& injected = engine().injectedUserScripts();
    ASSERT_EQ(injected.size(), 2u);
    EXPECT_EQ(injected[0].script, viewport);
    EXPECT_EQ(injected[0].pageURL->absoluteString(), "file:///app/onboarding.html");
    EXPECT_EQ(injected[1].pageURL->absoluteString(), "file:///app/onboarding.html#plan");
    EXPECT_TRUE(injected[0].script.forMainFrameOnly);
}

}  // namespace
}  // namespace platform::webkit::test
