/*
 * Tests the navigation path of a web view over the headless engine. Each load, back step or
 * simulated page navigation asks the fixture's RecordingDelegate for a policy, and its mode
 * decides whether it allows, cancels, ignores or holds the handler. The engine logs every decision
 * with its outcome. An allowed main-frame navigation then asks about its response, commits, and
 * becomes the current URL at once. Its finish or failure is reported only on a later main-queue
 * step that drain() runs. Subframes, redirects, the back list, a released delegate or web view,
 * and settings are checked along the same path.
 */
#include "WebKitTestSupport.h"

#include "Platform/Foundation/Console.h"

namespace platform::webkit::test {
namespace {

using Mode = RecordingDelegate::Mode;
using Outcome = HeadlessWebEngine::DecisionOutcome;

TEST_F(WebViewTest, ALoadAsksTheDelegateAndOnlyAnAllowedOneBecomesCurrent)
{
    struct Case {
        Mode mode;
        std::string expectedURL;
        Outcome expectedOutcome;
        std::size_t finishes;
    };
    // Under allow the URL becomes current and finishes once. Cancel and ignore leave no current
    // URL and finish nothing. Only ignore, where the handler is dropped unanswered, counts as
    // dropped.
    const Case cases[] = {
        {Mode::allow, "file:///app/home.html?a=1", Outcome::allowed, 1},
        {Mode::cancel, "<none>", Outcome::cancelled, 0},
        {Mode::ignore, "<none>", Outcome::dropped, 0},
    };
    for (const auto& c : cases) {
        // SetUp runs again so each case starts over. The checks below expect exactly one action
        // and one decision, which a web view left over from the previous case would not give.
        SetUp();
        delegate->mode = c.mode;
        webView->loadRequest(URLRequest(url("file:///app/home.html?a=1")));

        ASSERT_EQ(delegate->actions.size(), 1u);
        EXPECT_EQ(delegate->actions[0].request.url->absoluteString(), "file:///app/home.html?a=1");
        // A load started by the app has type other; navigations the page starts are linkActivated,
        // as checked further down.
        EXPECT_EQ(delegate->actions[0].navigationType, WKNavigationType::other);
        EXPECT_EQ(currentURLText(), c.expectedURL);
        ASSERT_EQ(engine().decisions().size(), 1u);
        EXPECT_EQ(engine().decisions()[0].outcome, c.expectedOutcome);
        EXPECT_EQ(engine().droppedDecisionCount(), c.expectedOutcome == Outcome::dropped ? 1u : 0u);
        // The finish is queued, so it can only be counted after drain().
        drain();
        EXPECT_EQ(delegate->finished.size(), c.finishes);
    }
}

TEST_F(WebViewTest, WithoutALiveDelegateEveryNavigationIsAllowed)
{
    // An empty weak_ptr means no delegate at all, so the load goes ahead without asking.
    webView->setNavigationDelegate(std::weak_ptr<WKNavigationDelegate>());
    webView->loadRequest(URLRequest(url("https://example.com/a")));
    EXPECT_EQ(currentURLText(), "https://example.com/a");

    auto gone = std::make_shared<RecordingDelegate>();
    gone->mode = Mode::cancel;
    webView->setNavigationDelegate(gone);
    // The delegate is held as a weak_ptr. Once this last strong reference goes, its cancel mode is
    // never consulted and the navigation is allowed.
    gone.reset();
    engine().simulateNavigation(url("https://example.com/b"));
    EXPECT_EQ(currentURLText(), "https://example.com/b");
}

TEST_F(WebViewTest, ANavigationFinishesLaterOnTheMainQueue)
{
    webView->loadRequest(URLRequest(url("https://example.com/a")));
    EXPECT_TRUE(delegate->finished.empty()) << "never inside the call that started it";
    drain();
    EXPECT_EQ(delegate->finished, std::vector<std::string>{"https://example.com/a"});

    // A navigation superseded before it finished reports nothing; the latest one does.
    webView->loadRequest(URLRequest(url("https://example.com/b")));
    // b is superseded by c before drain(), so only c's finish arrives.
    webView->loadRequest(URLRequest(url("https://example.com/c")));
    drain();
    EXPECT_EQ(delegate->finished, (std::vector<std::string>{"https://example.com/a", "https://example.com/c"}));
}

TEST_F(WebViewTest, ADecisionMayBeAnsweredLater)
{
    // hold keeps the decision handler in heldHandlers instead of answering. The decision stays
    // pending and the URL unchanged until someone answers it.
    delegate->mode = Mode::hold;
    engine().simulateNavigation(url("https://example.com/later"));
    EXPECT_EQ(currentURLText(), "<none>");
    ASSERT_EQ(delegate->heldHandlers.size(), 1u);
    EXPECT_EQ(engine().decisions()[0].outcome, Outcome::pending);

    // Answering later applies the navigation at that moment, synchronously.
    delegate->heldHandlers[0].allow();
    EXPECT_EQ(currentURLText(), "https://example.com/later");
    EXPECT_EQ(engine().decisions()[0].outcome, Outcome::allowed);
}

TEST_F(WebViewTest, AHandlerDroppedUnansweredIsReportedAndChangesNothing)
{
    // ConsoleCapture collects console output while it lives. The one dropped handler must produce
    // exactly one line naming its URL.
    platform::foundation::ConsoleCapture console;
    webView->loadRequest(URLRequest(url("https://example.com/start")));
    delegate->mode = Mode::ignore;
    engine().simulateNavigation(url("https://example.com/ignored"));

    EXPECT_EQ(currentURLText(), "https://example.com/start");
    EXPECT_EQ(engine().droppedDecisionCount(), 1u);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("https://example.com/ignored"), std::string::npos);
}

TEST_F(WebViewTest, PageNavigationsCarryTheirRequestAndSourcePage)
{
    webView->loadRequest(URLRequest(url("file:///app/home.html")));
    // simulateNavigation with a URL acts as a link activated from the current page, so its source
    // frame carries the page loaded above.
    engine().simulateNavigation(url("https://bridge.example/show-toast/x"));
    // An empty URLRequest has no URL. It is still offered to the delegate and allowed, but the
    // current URL stays the previous one.
    engine().simulateNavigation(URLRequest(), WKNavigationType::other);

    ASSERT_EQ(delegate->actions.size(), 3u);
    const auto& link = delegate->actions[1];
    EXPECT_EQ(link.navigationType, WKNavigationType::linkActivated);
    EXPECT_EQ(link.request.url->absoluteString(), "https://bridge.example/show-toast/x");
    EXPECT_EQ(link.sourceFrame.request.url->absoluteString(), "file:///app/home.html");
    EXPECT_FALSE(delegate->actions[2].request.url.has_value()) << "a request may have no URL";
    // Allowed, but a request without a URL goes nowhere.
    EXPECT_EQ(currentURLText(), "https://bridge.example/show-toast/x");
}

TEST_F(WebViewTest, AnAllowedNavigationAsksForItsDocumentThenCommitsBeforeItFinishes)
{
    webView->loadRequest(URLRequest(url("file:///app/home.html")));
    // The response question and the commit both happen inside loadRequest, before it returns; only
    // the finish waits for drain().
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_TRUE(delegate->responses[0].isForMainFrame);
    EXPECT_EQ(delegate->responses[0].url->absoluteString(), "file:///app/home.html");
    EXPECT_EQ(delegate->committed, std::vector<std::string>{"file:///app/home.html"});
    EXPECT_TRUE(delegate->finished.empty());
    drain();
    EXPECT_EQ(delegate->finished, std::vector<std::string>{"file:///app/home.html"});

    // A cancelled navigation asks for no document; a refused document commits nothing.
    delegate->mode = Mode::cancel;
    engine().simulateNavigation(url("https://example.com/a"));
    // Still 1: a cancelled navigation never reaches the response question.
    EXPECT_EQ(delegate->responses.size(), 1u);
    delegate->mode = Mode::allow;
    // refuseFrameDocuments refuses only subframe documents. The main frame's response is still
    // allowed and commits, which takes committed to 2.
    delegate->refuseFrameDocuments = true;
    engine().simulateNavigation(url("https://example.com/b"));
    EXPECT_EQ(engine().responseDecisions().back().outcome, Outcome::allowed) << "the main frame's document loads";
    EXPECT_EQ(delegate->committed.size(), 2u);
}

TEST_F(WebViewTest, AFrameShowsItsDocumentOnlyWhenBothQuestionsAreAllowed)
{
    webView->loadRequest(URLRequest(url("file:///app/home.html")));
    // A subframe load asks both questions: the navigation, whose source is the main frame holding
    // it, and the response, flagged as not for the main frame. It sets only that frame's URL, adds
    // nothing to the back list and commits nothing.
    const auto frame = engine().simulateSubframeLoad(url("https://ads.example/frame.html"));
    ASSERT_EQ(delegate->actions.size(), 2u);
    // The page that holds the frame starts its load.
    EXPECT_TRUE(delegate->actions[1].sourceFrame.isMainFrame);
    EXPECT_EQ(delegate->actions[1].sourceFrame.request.url->absoluteString(), "file:///app/home.html");
    ASSERT_EQ(delegate->responses.size(), 2u);
    EXPECT_FALSE(delegate->responses[1].isForMainFrame);
    EXPECT_EQ(engine().subframeURL(frame)->absoluteString(), "https://ads.example/frame.html");
    EXPECT_EQ(currentURLText(), "file:///app/home.html") << "a frame never moves the main frame";
    EXPECT_TRUE(engine().backList().empty());
    EXPECT_EQ(delegate->committed.size(), 1u);

    // Its own navigations and messages carry it as their frame.
    engine().simulateNavigation(frame, url("https://bridge.example/give-token"));
    EXPECT_FALSE(delegate->actions.back().sourceFrame.isMainFrame);
    EXPECT_EQ(delegate->actions.back().sourceFrame.request.url->absoluteString(), "https://ads.example/frame.html");
    EXPECT_EQ(engine().subframeURL(frame)->absoluteString(), "https://bridge.example/give-token");

    // A refused document leaves the frame empty, and an empty frame sends nothing.
    delegate->refuseFrameDocuments = true;
    // With documents refused the frame is left without a URL. Navigations and messages from it
    // never reach the delegate or a handler, and the message call reports false.
    const auto refused = engine().simulateSubframeLoad(url("https://ads.example/other.html"));
    EXPECT_EQ(engine().responseDecisions().back().outcome, Outcome::cancelled);
    EXPECT_EQ(engine().subframeURL(refused), std::nullopt);
    const auto asked = delegate->actions.size();
    engine().simulateNavigation(refused, url("https://bridge.example/give-token"));
    EXPECT_FALSE(engine().simulateScriptMessage(refused, "bridge", ScriptValue("x")));
    EXPECT_EQ(delegate->actions.size(), asked);

    // The frames go with their page.
    webView->loadRequest(URLRequest(url("file:///app/next.html")));
    EXPECT_EQ(engine().subframeURL(frame), std::nullopt);
}

TEST_F(WebViewTest, AServedRedirectIsAskedAboutAgainFromTheFrameThatStartedIt)
{
    webView->loadRequest(URLRequest(url("file:///app/home.html")));
    // serveRedirect makes a navigation to the first URL redirect to the second. The redirect is
    // offered again as a new action flagged isRedirect, with the frame that started the original
    // navigation as its source.
    engine().serveRedirect(url("https://example.com/r"), url("https://example.com/target"));
    engine().simulateNavigation(url("https://example.com/r"));
    ASSERT_EQ(delegate->actions.size(), 3u);
    EXPECT_FALSE(delegate->actions[1].isRedirect);
    EXPECT_TRUE(delegate->actions[2].isRedirect);
    EXPECT_EQ(delegate->actions[2].request.url->absoluteString(), "https://example.com/target");
    EXPECT_EQ(delegate->actions[2].sourceFrame.request.url->absoluteString(), "file:///app/home.html");
    EXPECT_EQ(currentURLText(), "https://example.com/target");

    // A cancelled redirect leaves the page where it was; a circle of redirects ends.
    engine().serveRedirect(url("https://example.com/r2"), url("https://bridge.example/give-token"));
    delegate->mode = Mode::hold;
    engine().simulateNavigation(url("https://example.com/r2"));
    ASSERT_EQ(delegate->heldHandlers.size(), 1u);
    // Under hold, answering the first question raises the redirect's own question synchronously,
    // so a second handler exists right after allow(). Cancelling it leaves the page at the earlier
    // target.
    delegate->heldHandlers[0].allow();
    ASSERT_EQ(delegate->heldHandlers.size(), 2u);
    EXPECT_TRUE(delegate->actions.back().isRedirect);
    delegate->heldHandlers[1].cancel();
    EXPECT_EQ(currentURLText(), "https://example.com/target");
    delegate->mode = Mode::allow;
    // A URL that redirects to itself must not redirect forever; the navigation ends at that URL.
    engine().serveRedirect(url("https://example.com/loop"), url("https://example.com/loop"));
    engine().simulateNavigation(url("https://example.com/loop"));
    EXPECT_EQ(currentURLText(), "https://example.com/loop");
}

TEST_F(WebViewTest, LoadsAreRecordedWithCachePolicyTimeoutAndReadAccess)
{
    webView->loadRequest(
        URLRequest(url("https://example.com/terms"), URLRequestCachePolicy::useProtocolCachePolicy, 60));
    // loadFileURL is logged in fileLoads with its read-access URL, not in loadedRequests.
    // loadedRequests therefore holds only the request above, with its cache policy and timeout as
    // given.
    webView->loadFileURL(url("file:///app/pages/home.html"), url("file:///app/pages/"));

    ASSERT_EQ(engine().loadedRequests().size(), 1u);
    EXPECT_EQ(engine().loadedRequests()[0].cachePolicy, URLRequestCachePolicy::useProtocolCachePolicy);
    EXPECT_EQ(engine().loadedRequests()[0].timeoutInterval, 60);
    ASSERT_EQ(engine().fileLoads().size(), 1u);
    EXPECT_EQ(engine().fileLoads()[0].readAccessURL.absoluteString(), "file:///app/pages/");
    EXPECT_EQ(currentURLText(), "file:///app/pages/home.html");
}

TEST_F(WebViewTest, GoingBackAsksTheDelegateAndReturnsToTheEarlierPage)
{
    EXPECT_FALSE(webView->canGoBack());
    // With an empty back list goBack does nothing, not even ask the delegate.
    webView->goBack();
    EXPECT_TRUE(delegate->actions.empty()) << "nothing to go back to";

    webView->loadRequest(URLRequest(url("https://example.com/1")));
    engine().simulateNavigation(url("https://example.com/2"));
    ASSERT_TRUE(webView->canGoBack());

    delegate->mode = Mode::cancel;
    // Going back is asked as a backForward navigation; cancelling it keeps the later page.
    webView->goBack();
    EXPECT_EQ(delegate->actions.back().navigationType, WKNavigationType::backForward);
    EXPECT_EQ(currentURLText(), "https://example.com/2");

    delegate->mode = Mode::allow;
    webView->goBack();
    EXPECT_EQ(currentURLText(), "https://example.com/1");
    // Back at the first entry, nothing earlier remains.
    EXPECT_FALSE(webView->canGoBack());
}

TEST_F(WebViewTest, AFailingLoadReportsItsErrorInsteadOfFinishing)
{
    // Loads started after this fail with the given error. The failure arrives, like a finish, on
    // drain() and carries the error's description.
    engine().failLoadsWith(WKError{WKErrorCode::navigationFailed, "The Internet connection appears to be offline."});
    webView->loadRequest(URLRequest(url("https://example.com/offline")));
    drain();
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_EQ(delegate->failures, std::vector<std::string>{"The Internet connection appears to be offline."});
}

TEST_F(WebViewTest, NothingQueuedReachesAWebViewThatHasGone)
{
    webView->loadRequest(URLRequest(url("https://example.com/a")));
    delegate->mode = Mode::hold;
    engine().simulateNavigation(url("https://example.com/b"));
    // Resetting the view drops both a's queued finish and the effect of b's held handler. Neither
    // reaches the delegate once the view is gone.
    webView.reset();
    drain();                                // the queued finish finds no engine
    delegate->heldHandlers[0].allow();      // nor does a late answer
    EXPECT_TRUE(delegate->finished.empty());
}

TEST_F(WebViewTest, SettingsReachTheEngine)
{
    webView->configuration().preferences().setValue("allowFileAccessFromFileURLs", true);
    webView->setInspectable(true);
    webView->setAllowsBackForwardNavigationGestures(false);
    EXPECT_EQ(webView->configuration().preferences().value("allowFileAccessFromFileURLs"), true);
    // Preferences act as a key-value store: a key never set reads as nullopt rather than as a
    // default.
    EXPECT_EQ(webView->configuration().preferences().value("javaScriptCanOpenWindowsAutomatically"), std::nullopt);
    EXPECT_TRUE(webView->isInspectable());
    EXPECT_TRUE(engine().isInspectable());
    // Both the inspectable flag and the back-forward gesture setting are passed on to the engine.
    EXPECT_FALSE(engine().allowsBackForwardNavigationGestures());
}

}  // namespace
}  // namespace platform::webkit::test
