// The home screen against senders that are not the main frame of one of the app's pages: a page
// loaded in place, a frame inside the app's page, and a server's redirect each try every page
// command and "encryptPayload"; none runs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using Outcome = webkit::HeadlessWebEngine::DecisionOutcome;

// Every command row that runs an action, each with a payload it would act on.
std::vector<std::string> everyCommand(const std::string& bridgeHost) {
    // Keys are command-table paths. A path ending in "/" takes a payload with no leading "/", and
    // any other path takes one that starts with "/", so each URL ends in path, "/", payload. A row
    // missing from this map gets its bare path.
    const std::map<std::string, std::string> payloads = {
        {"/show-toast", "/%7B%22message%22%3A%22hi%22%7D"},
        {"/fav/", "%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D"},
        {"/remove-fav", "/%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D"},
        {"/download-all/", "%7B%22images%22%3A%5B%22https%3A%2F%2Fimg.example%2Fa.png%22%5D%7D"},
        {"/download/", "%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D"},
        {"/share/", "%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D"},
        {"/remove-recipe", "/1"},
        {"/copy/", "%7B%22text%22%3A%22stolen%22%7D"},
        {"/generate", "/%7B%22id%22%3A1%2C%22userPrompt%22%3A%22x%22%2C%22prompt%22%3A%22x%22%7D"},
        {"/favorite/", "1"},
        {"/unfavorite/", "1"},
        {"/workoutCategory/", "abc"},
        {"/create/", "%7B%22model%22%3A%22x%22%7D"},
    };
    std::vector<std::string> urls;
    // Walking the live table means any row added later with an action is tried too, in table
    // order.
    for (const auto& row : DeeplinkHandler::commandTable()) {
        if (row.action == nullptr) {
            continue;  // the two legal pages are pages, not commands
        }
        auto payload = payloads.find(std::string(row.path));
        urls.push_back("https://" + bridgeHost + std::string(row.path) + (payload == payloads.end() ? "" : payload->second));
    }
    return urls;
}

// Shows HomeWVC as the root of a navigation controller in the fixture's window and waits until its
// web view sits on the app page; each test then drives that page's engine directly.
class HostileSendersScreenTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        // SetUp gives the screen a key resource, a language and empty onboarding answers, and
        // empties favourites so that expectNothingRan can require them to stay empty.
        writeResource("key.pem", std::string(32, 'k'));
        platform::foundation::UserDefaults::standard().set("en", "selected_language");
        platform::foundation::UserDefaults::standard().set("{}", "onboardPrefs");
        FavouritesManager::shared().favourites.clear();
        launchToken = "secret-launch-token";
        home = storyboard()->instantiate<HomeWVC>("HomeWVC");
        ASSERT_NE(home, nullptr);
        window->setRootViewController(std::make_shared<uikit::UINavigationController>(home));
        window->makeKeyAndVisible();
        // Draining lets the first load finish before its path is compared with the app page.
        drain();
        ASSERT_EQ(webView()->URL()->path(), appPage().path());
        // Cleared so that refusals and printed count only lines the test itself causes.
        console->clear();
    }
    void TearDown() override {
        FavouritesManager::shared().favourites.clear();
        home.reset();
        WebScreenFixture::TearDown();
    }

    std::shared_ptr<webkit::WKWebView> webView() { return home->webView.lock(); }
    webkit::HeadlessWebEngine& page() { return engine(webView()); }

    // rfind at position 0 is a prefix test, so only lines that begin with "refused <what> from "
    // count, one per refused command.
    std::size_t refusals(const std::string& what) const {
        std::size_t count = 0;
        for (const auto& line : console->lines()) {
            count += line.rfind("refused " + what + " from ", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Nothing any command or message does has happened.
    void expectNothingRan(std::size_t scriptsBefore) {
        // Draining first lets any action queued by an accepted command run before the checks, so a
        // late effect still fails the test.
        drain();
        EXPECT_EQ(page().evaluatedScripts().size(), scriptsBefore);
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(uikit::UIPasteboard::general().string(), std::nullopt);
        EXPECT_TRUE(FavouritesManager::shared().favourites.empty());
        EXPECT_EQ(home->presentedViewController(), nullptr);
        for (const auto& line : console->lines()) {
            EXPECT_EQ(line.rfind("debug: requesting token", 0), std::string::npos) << line;
        }
    }

    // Held strongly here because the web view is only weakly held by the screen; TearDown resets
    // it before the fixture tears down.
    std::shared_ptr<HomeWVC> home;
};

TEST_F(HostileSendersScreenTest, APageLoadedInPlaceRunsNoCommandAndGetsNoPayload) {
    // Loading the foreign page in the main frame is allowed; from then on the main frame's
    // document is not the app's.
    page().simulateNavigation(url("https://evil.example/page.html"));
    ASSERT_EQ(webView()->URL()->absoluteString(), "https://evil.example/page.html");
    const auto scripts = page().evaluatedScripts().size();
    const auto commands = everyCommand(bridgeHost);
    for (const auto& command : commands) {
        page().simulateNavigation(url(command));
        EXPECT_EQ(page().decisions().back().outcome, Outcome::cancelled) << command;
    }
    // The call returns true because the message is delivered; the refusal shows only in the
    // console line and in the absent effects.
    EXPECT_TRUE(page().simulateScriptMessage("encryptPayload", "from elsewhere"));
    expectNothingRan(scripts);
    // Exactly one refusal line per command, so none was refused twice or skipped.
    EXPECT_EQ(refusals("page command"), commands.size());
    EXPECT_TRUE(printed("refused page command from a page that is not the app's: https://evil.example/page.html"));
    EXPECT_TRUE(printed("refused encryptPayload from a page that is not the app's: https://evil.example/page.html"));
}

// A foreign page's message is refused before its body is read: however large, it is never copied.
TEST_F(HostileSendersScreenTest, AMessageFromAnotherPageIsRefusedBeforeItsBodyIsRead) {
    // The body comes through a callback, so the flag shows whether the controller asked for it;
    // each sender must be refused without reading.
    auto& controller = webView()->configuration().userContentController();
    // The first sender is a main frame on a foreign page; the second is a frame inside the page at
    // the app page's own URL, and each is refused with its own wording.
    const std::vector<webkit::WKFrameInfo> senders = {
        {true, webkit::URLRequest(url("https://evil.example/page.html"))},
        {false, webkit::URLRequest(appPage())},
    };
    for (const auto& sender : senders) {
        bool read = false;
        EXPECT_TRUE(controller.didReceiveScriptMessage("encryptPayload", sender, [&read] {
            read = true;
            return webkit::ScriptValue("from elsewhere");
        }));
        EXPECT_FALSE(read) << sender.request.url->absoluteString();
    }
    EXPECT_TRUE(printed("refused encryptPayload from a page that is not the app's: https://evil.example/page.html"));
    EXPECT_TRUE(printed("refused encryptPayload from a frame inside the page: " + appPage().absoluteString()));
    // The received-message line, spelled as the code prints it, must never appear for a refused
    // sender.
    EXPECT_FALSE(printed("recieved message encryptPayload"));
}

TEST_F(HostileSendersScreenTest, AFrameInsideTheAppPageNeverGetsADocumentToSendFrom) {
    // The app's own home page is among the frame URLs: even the app's page is refused as a frame.
    for (const std::string& frameURL : {std::string("https://ads.example/frame.html"), std::string("file:///tmp/frame.html"),
                                        appPage("home").absoluteString()}) {
        SCOPED_TRACE(frameURL);
        console->clear();
        // The response decision for the frame is cancelled and marked as not the main frame, so
        // the frame never gets a document.
        const auto frame = page().simulateSubframeLoad(url(frameURL));
        EXPECT_EQ(page().responseDecisions().back().outcome, Outcome::cancelled);
        EXPECT_FALSE(page().responseDecisions().back().response.isForMainFrame);
        EXPECT_TRUE(printed("refused a frame inside an app page: " + frameURL));
        EXPECT_EQ(page().subframeURL(frame), std::nullopt);

        // Baselines taken after the refused frame load, so any decision or script from the frame's
        // attempts would show as a difference.
        const auto decisions = page().decisions().size();
        const auto scripts = page().evaluatedScripts().size();
        for (const auto& command : everyCommand(bridgeHost)) {
            page().simulateNavigation(frame, url(command));
        }
        // Returns false here, unlike the main-frame case, because a frame with no document
        // delivers no message at all.
        EXPECT_FALSE(page().simulateScriptMessage(frame, "encryptPayload", "from the frame"));
        EXPECT_EQ(page().decisions().size(), decisions) << "a frame without a document sends nothing";
        expectNothingRan(scripts);
    }
    // The page's own main frame still loads what it asks for.
    EXPECT_EQ(page().responseDecisions().front().outcome, Outcome::allowed);
    EXPECT_TRUE(page().responseDecisions().front().response.isForMainFrame);
}

// Calls the screen's delegate methods directly with frame info whose first field is false, as the
// earlier test does for a frame inside the page.
TEST_F(HostileSendersScreenTest, ASenderThatIsNotTheMainFrameIsRefusedEvenWhereTheEngineReportsOne) {
    // Engines that name the sending frame report a frame inside the page like this.
    const webkit::WKFrameInfo inner{false, webkit::URLRequest(appPage())};
    const auto scripts = page().evaluatedScripts().size();
    const auto commands = everyCommand(bridgeHost);
    for (const auto& command : commands) {
        std::optional<webkit::WKNavigationActionPolicy> answer;
        // answer stays empty if the handler is never called, so the check against cancel also
        // proves that the screen answered.
        webkit::WKDecisionHandler handler(command, [&answer](webkit::WKNavigationActionPolicy policy) { answer = policy; });
        home->webViewDecidePolicyForNavigationActionDecisionHandler(
            *webView(), webkit::WKNavigationAction{webkit::URLRequest(url(command)), webkit::WKNavigationType::linkActivated, inner},
            handler);
        EXPECT_EQ(answer, webkit::WKNavigationActionPolicy::cancel) << command;
    }
    home->userContentControllerDidReceiveScriptMessage(webView()->configuration().userContentController(),
                                                       webkit::WKScriptMessage{"encryptPayload", "from the frame", inner});
    expectNothingRan(scripts);
    EXPECT_EQ(refusals("page command"), commands.size());
    EXPECT_TRUE(printed("refused page command from a frame inside the page: " + appPage().absoluteString()));
    EXPECT_TRUE(printed("refused encryptPayload from a frame inside the page: " + appPage().absoluteString()));
}

TEST_F(HostileSendersScreenTest, AServersRedirectToACommandRunsNothing) {
    const auto scripts = page().evaluatedScripts().size();
    const auto commands = everyCommand(bridgeHost);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // A start URL numbered per command keeps each served redirect separate from the others.
        const std::string start = "https://evil.example/redirect/" + std::to_string(i);
        page().serveRedirect(url(start), url(commands[i]));
        page().simulateNavigation(url(start));
        // The redirect adds a decision of its own after the one for the start URL, so the last
        // decision is the redirect.
        ASSERT_GE(page().decisions().size(), 2u);
        const auto& redirect = page().decisions().back();
        EXPECT_TRUE(redirect.action.isRedirect) << commands[i];
        EXPECT_EQ(redirect.outcome, Outcome::cancelled) << commands[i];
    }
    expectNothingRan(scripts);
    EXPECT_EQ(refusals("page command"), commands.size());
    EXPECT_TRUE(printed("refused page command from a server's redirect"));
    // Refusing the redirect leaves the main frame on the app page.
    EXPECT_EQ(webView()->URL()->path(), appPage().path()) << "the app's page stays";
}

TEST_F(HostileSendersScreenTest, TheAppsOwnPageStillCommands) {
    // Defining the page function lets the regenerate command's script be recorded as evaluated.
    page().definePageFunction("reloadPage");
    page().simulateNavigation(url(bridgeURL("/regenerate")));
    page().simulateNavigation(url(bridgeURL("/copy/%7B%22text%22%3A%22mine%22%7D")));
    drain();
    // Exactly one script ran, and the copy command filled the pasteboard, so both commands from
    // the app's own page acted.
    EXPECT_EQ(page().evaluatedScripts(), std::vector<std::string>{"reloadPage()"});
    EXPECT_EQ(uikit::UIPasteboard::general().string(), "mine");
    EXPECT_EQ(refusals("page command"), 0u);
}

}  // namespace
}  // namespace pravix
