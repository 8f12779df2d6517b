/*
 * Drives a WebKitGTK-backed web view through the test fixture and checks what reaches the host:
 * navigation policy, document responses, script messages, evaluation results and user scripts.
 * Each test writes small pages into the fixture's directory and loads them through makeWebView and
 * loadAndWait. It then reads what the fixture's RecordingDelegate collected (actions, responses,
 * committed, finished and failures) and what a RecordingHandler collected (messages). The engine
 * calls back on later turns of the loop, so each expectation first waits with waitFor on a count.
 * Checks that something did not happen first call settle, which gives late callbacks time to
 * arrive. Tests that replace the delegate do so before calling makeWebView.
 */
#include "DesktopTestSupport.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Net/TestServer.h"
#include "Platform/WebKit/WKUserScript.h"

#include <algorithm>
#include <optional>

namespace pravix::desktop::test {
namespace {

using webkit::ScriptValue;
using webkit::WKNavigationType;

// A first load has no link or history step behind it, so its single policy action has type other.
// Both the finished URL and view->URL() must equal the requested file URL exactly.
TEST_F(WebKitGtkTest, AnAllowedLoadAsksThePolicyOnceThenFinishesAtItsURL)
{
    writeFile(dir.path() / "a.html", "<p>a</p>");
    auto view = makeWebView();
    const auto target = fileURL(dir.path() / "a.html");
    view->loadFileURL(target, fileURL(dir.path()));

    // Waiting on finished rather than on actions means this load's count of policy actions is
    // final when it is checked.
    ASSERT_TRUE(waitFor([&] { return delegate->finished.size() == 1; }));
    ASSERT_EQ(delegate->actions.size(), 1u);
    EXPECT_EQ(delegate->actions[0].navigationType, WKNavigationType::other);
    ASSERT_TRUE(delegate->actions[0].request.url);
    EXPECT_EQ(delegate->actions[0].request.url->absoluteString(), target.absoluteString());
    EXPECT_EQ(delegate->finished[0], target.absoluteString());
    ASSERT_TRUE(view->URL());
    EXPECT_EQ(view->URL()->absoluteString(), target.absoluteString());
    EXPECT_TRUE(delegate->failures.empty());
}

// Uses the delegate's three modes in turn on the same view, after a plain load of a.html. Hold
// answers later, cancel answers no, and drop lets the decision go without any answer.
TEST_F(WebKitGtkTest, ADecisionAnsweredLaterGoesAheadAndACancelledOrDroppedOneStopsTheLoad)
{
    writeFile(dir.path() / "a.html", "<p>a</p>");
    writeFile(dir.path() / "b.html", "<p>b</p>");
    writeFile(dir.path() / "c.html", "<p>c</p>");
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));

    // Held: nothing happens until the handler is answered, on a later turn of the loop.
    delegate->mode = RecordingDelegate::Mode::hold;
    view->loadFileURL(fileURL(dir.path() / "b.html"), fileURL(dir.path()));
    // held reaching 1 shows the decision reached the delegate. Settling 0.3 s with finished still
    // at 1 shows that nothing moved while the decision was unanswered.
    ASSERT_TRUE(waitFor([&] { return delegate->held.size() == 1; }));
    settle(0.3);
    EXPECT_EQ(delegate->finished.size(), 1u);
    // The answer comes from the test, outside the delegate call. isAnswered flips at once, but
    // finished only reaches 2 once the loop has run.
    delegate->held[0].allow();
    EXPECT_TRUE(delegate->held[0].isAnswered());
    ASSERT_TRUE(waitFor([&] { return delegate->finished.size() == 2; }));
    EXPECT_EQ(view->URL()->lastPathComponent(), "b.html");

    // Cancelled: the page stays where it was.
    delegate->mode = RecordingDelegate::Mode::cancel;
    view->loadFileURL(fileURL(dir.path() / "c.html"), fileURL(dir.path()));
    // Three actions (a, b, c) show the policy was asked. The settle that follows gives a load that
    // wrongly went on time to finish, which would make finished 3.
    ASSERT_TRUE(waitFor([&] { return delegate->actions.size() == 3; }));
    settle();
    EXPECT_EQ(delegate->finished.size(), 2u);
    EXPECT_EQ(view->URL()->lastPathComponent(), "b.html");

    // Dropped unanswered: cancelled too, and said on the console.
    platform::foundation::ConsoleCapture console;
    delegate->mode = RecordingDelegate::Mode::drop;
    view->loadFileURL(fileURL(dir.path() / "c.html"), fileURL(dir.path()));
    // The fourth action is c asked about a second time, now in drop mode.
    ASSERT_TRUE(waitFor([&] { return delegate->actions.size() == 4; }));
    settle();
    EXPECT_EQ(delegate->finished.size(), 2u);
    EXPECT_EQ(view->URL()->lastPathComponent(), "b.html");
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("dropped without an answer"), std::string::npos);
}

// actions[0] is the initial load of a.html, so the click shows up as actions[1]. Its source frame
// is the page that held the link.
TEST_F(WebKitGtkTest, ALinkTheUserFollowsIsALinkNavigationFromThePage)
{
    writeFile(dir.path() / "a.html", "<a id='go' href='b.html'>b</a>");
    writeFile(dir.path() / "b.html", "<p>b</p>");
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));

    // The click is started from script, yet the engine still reports it as a link activation.
    view->evaluateJavaScript("document.getElementById('go').click()");
    ASSERT_TRUE(waitFor([&] { return delegate->finished.size() == 2; }));
    ASSERT_EQ(delegate->actions.size(), 2u);
    EXPECT_EQ(delegate->actions[1].navigationType, WKNavigationType::linkActivated);
    ASSERT_TRUE(delegate->actions[1].sourceFrame.request.url);
    EXPECT_EQ(delegate->actions[1].sourceFrame.request.url->lastPathComponent(), "a.html");
    EXPECT_EQ(delegate->actions[1].request.url->lastPathComponent(), "b.html");
}

// canGoBack is false before any load and true after two loads. Going back therefore makes the
// third finish, and it is asked about as a back-forward navigation.
TEST_F(WebKitGtkTest, GoingBackAsksThePolicyAsABackForwardNavigation)
{
    writeFile(dir.path() / "a.html", "<p>a</p>");
    writeFile(dir.path() / "b.html", "<p>b</p>");
    auto view = makeWebView();
    EXPECT_FALSE(view->canGoBack());
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "b.html"));
    ASSERT_TRUE(view->canGoBack());

    view->goBack();
    ASSERT_TRUE(waitFor([&] { return delegate->finished.size() == 3; }));
    EXPECT_EQ(delegate->actions.back().navigationType, WKNavigationType::backForward);
    EXPECT_EQ(view->URL()->lastPathComponent(), "a.html");
}

TEST_F(WebKitGtkTest, AMissingFileFailsTheNavigationAndNeverFinishesIt)
{
    auto view = makeWebView();
    view->loadFileURL(fileURL(dir.path() / "missing.html"), fileURL(dir.path()));
    // The wait is on failures; the settle then checks that no finish comes after the failure.
    ASSERT_TRUE(waitFor([&] { return !delegate->failures.empty(); }));
    settle(0.3);
    EXPECT_TRUE(delegate->finished.empty());
    EXPECT_EQ(delegate->failures.size(), 1u);
}

// A URL with an https scheme is turned away before any policy request, so actions stays empty and
// exactly one line explains why.
TEST_F(WebKitGtkTest, NonFileURLsAreRefusedForFileLoads)
{
    platform::foundation::ConsoleCapture console;
    auto view = makeWebView();
    view->loadFileURL(*platform::foundation::URL::fromString("https://example.com/"), fileURL(dir.path()));
    settle(0.2);
    EXPECT_TRUE(delegate->actions.empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("loadFileURL needs file URLs"), std::string::npos);
}

// The page posts an object as soon as its script runs during the load. The handler must be
// registered before loadAndWait or the post would find no handler.
TEST_F(WebKitGtkTest, PageMessagesReachTheirHandlerWithBodyAndSenderPage)
{
    writeFile(dir.path() / "a.html",
        "<script>window.webkit.messageHandlers.bridge.postMessage("
        "{z: 1, a: 'text', list: [true, null, 2.5], nested: {k: 'v'}});</script>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 1; }));

    const auto& message = handler->messages[0];
    EXPECT_EQ(message.name, "bridge");
    // WebKit hands message objects over without their key order; the values are what counts.
    ASSERT_NE(message.body.dictionaryValue(), nullptr);
    // A size of 4 checks that no extra keys appear beside z, a, list and nested.
    EXPECT_EQ(message.body.dictionaryValue()->size(), 4u);
    ASSERT_NE(message.body.find("z"), nullptr);
    EXPECT_EQ(*message.body.find("z"), ScriptValue(1));
    ASSERT_NE(message.body.find("a"), nullptr);
    EXPECT_EQ(*message.body.find("a"), ScriptValue("text"));
    ASSERT_NE(message.body.find("list"), nullptr);
    // Comparing as compact JSON checks structure and value types together: null stays null inside
    // the array, and 2.5 stays a fraction.
    EXPECT_EQ(message.body.find("list")->toJSON(), "[true,null,2.5]");
    ASSERT_NE(message.body.find("nested"), nullptr);
    EXPECT_EQ(message.body.find("nested")->toJSON(), R"({"k":"v"})");
    ASSERT_TRUE(message.frameInfo.request.url);
    EXPECT_EQ(message.frameInfo.request.url->lastPathComponent(), "a.html");
    EXPECT_TRUE(message.frameInfo.isMainFrame);
}

// Scalar bodies are read from the engine directly, not through JSON: they must arrive as JSON
// would have carried them.
TEST_F(WebKitGtkTest, ScalarMessageBodiesArriveAsTheyWereSent)
{
    // Twelve bodies are posted in a fixed order, which the expected list below mirrors index by
    // index.
    writeFile(dir.path() / "a.html",
        "<script>for (const body of ['plain', 'nul\\u0000inside \\u00e9\\u{1F600}', '', 2.5, -0, 1e21, NaN,"
        " -Infinity, true, false, null, undefined])"
        " window.webkit.messageHandlers.bridge.postMessage(body);</script>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    // Posts arrive in the order the page sent them, so the index in messages matches the index in
    // the page's list.
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 12; }));

    // Each value is what JSON would carry. -0 becomes 0. NaN, -Infinity, null and undefined all
    // become the empty ScriptValue. The second string is built with an explicit length of 17 (3 +
    // 1 + 7 + 2 + 4 bytes) so the embedded NUL and the rest after it stay in the string.
    const std::vector<ScriptValue> expected = {ScriptValue("plain"),
        ScriptValue(std::string("nul\0inside \u00e9\U0001F600", 17)), ScriptValue(""), ScriptValue(2.5),
        ScriptValue(0), ScriptValue(1e21), ScriptValue(), ScriptValue(), ScriptValue(true), ScriptValue(false),
        ScriptValue(), ScriptValue()};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handler->messages[i].body, expected[i]);
        // Checking toJSON as well as equality covers a value that compares equal but would
        // serialize differently.
        EXPECT_EQ(handler->messages[i].body.toJSON(), expected[i].toJSON());
    }
}

TEST_F(WebKitGtkTest, HandlersFollowTheContentControllerWhileThePageIsOpen)
{
    writeFile(dir.path() / "a.html", "<p>a</p>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    auto& controller = view->configuration().userContentController();

    // Registered after the page loaded: the open page can post to it at once.
    controller.addScriptMessageHandler(handler, "late");
    // The handler was added to the controller of a page that had already loaded; this post shows
    // the open page picks it up without a reload.
    view->evaluateJavaScript("window.webkit.messageHandlers.late.postMessage('hello')");
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 1; }));
    EXPECT_EQ(handler->messages[0].body, ScriptValue("hello"));

    // Removed: the page can no longer post under the name.
    controller.removeScriptMessageHandlerForName("late");
    std::optional<ScriptValue> seen;
    bool done = false;
    // The try/catch expression's value becomes the evaluation result: 'gone' means the lookup of
    // the removed name threw inside the page.
    view->evaluateJavaScript(
        "try { window.webkit.messageHandlers.late.postMessage('again'); 'posted' } catch (e) { 'gone' }",
        [&](std::optional<ScriptValue> result, std::optional<webkit::WKError>) {
            seen = result;
            done = true;
        });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(seen, ScriptValue("gone"));
    // The count stays 1, so the second post never reached the handler.
    EXPECT_EQ(handler->messages.size(), 1u);
}

// One row of the evaluation table. resultJSON and errorCode are compared as optionals, so a row
// that expects nullopt also fails when a value or an error does arrive.
struct EvaluationCase {
    const char* script;
    std::optional<std::string> resultJSON;  // empty: no value (undefined, or an error)
    std::optional<webkit::WKErrorCode> errorCode;
    std::string errorText;  // checked when not empty
};

TEST_F(WebKitGtkTest, EvaluationReportsValuesAndTheEnginesErrorText)
{
    writeFile(dir.path() / "a.html", "<script>function greet(name) { return 'hi ' + name; }</script>");
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));

    // greet comes from the page, so the second row shows evaluation runs in the page's global
    // scope. The object row keeps key order b before a. A function has no JSON form and reports an
    // unsupported result type instead of a value. Rows with empty errorText skip the message
    // check.
    const std::vector<EvaluationCase> cases = {
        {"1 + 1", "2", std::nullopt, ""},
        {"greet('you')", "\"hi you\"", std::nullopt, ""},
        {"({b: 1, a: [1, 'z', false]})", R"({"b":1,"a":[1,"z",false]})", std::nullopt, ""},
        {"null", "null", std::nullopt, ""},
        {"undefined", std::nullopt, std::nullopt, ""},
        {"missingVariable", std::nullopt, webkit::WKErrorCode::javaScriptExceptionOccurred,
            "ReferenceError: Can't find variable: missingVariable"},
        {"throw new Error('boom')", std::nullopt, webkit::WKErrorCode::javaScriptExceptionOccurred, "Error: boom"},
        {"(function () {})", std::nullopt, webkit::WKErrorCode::javaScriptResultTypeIsUnsupported, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.script);
        bool done = false;
        // insideTheCall is cleared right after evaluateJavaScript returns, so the EXPECT in the
        // callback fails if the completion runs before the call has returned.
        bool insideTheCall = true;
        std::optional<ScriptValue> result;
        std::optional<webkit::WKError> error;
        view->evaluateJavaScript(testCase.script, [&](std::optional<ScriptValue> r, std::optional<webkit::WKError> e) {
            EXPECT_FALSE(insideTheCall);
            result = std::move(r);
            error = std::move(e);
            done = true;
        });
        insideTheCall = false;
        ASSERT_TRUE(waitFor([&] { return done; }));
        // A result with no value maps to nullopt, matching the table's empty resultJSON for
        // undefined and for every error row.
        EXPECT_EQ(result ? std::optional<std::string>(result->toJSON()) : std::nullopt, testCase.resultJSON);
        EXPECT_EQ(error ? std::optional<webkit::WKErrorCode>(error->code) : std::nullopt, testCase.errorCode);
        if (!testCase.errorText.empty() && error) {
            EXPECT_EQ(error->localizedDescription, testCase.errorText);
        }
    }
}

// The promise never settles, so the evaluation is still pending when the view goes away. Its
// completion must still run, with webViewInvalidated.
TEST_F(WebKitGtkTest, AnEvaluationOutlivingItsWebViewReportsTheViewInvalidated)
{
    writeFile(dir.path() / "a.html", "<p>a</p>");
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    bool done = false;
    std::optional<webkit::WKError> error;
    view->evaluateJavaScript("new Promise(() => {})", [&](std::optional<ScriptValue>, std::optional<webkit::WKError> e) {
        error = std::move(e);
        done = true;
    });
    // Dropping the test's reference to the view while the evaluation is pending is the event under
    // test.
    view.reset();
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, webkit::WKErrorCode::webViewInvalidated);
}

// Two user scripts are added before the load: one at document start that sets window.early, and
// one at document end that posts. The page's own script runs between them.
TEST_F(WebKitGtkTest, UserScriptsRunAtTheirTimeInEveryPageLoadedAfterwards)
{
    writeFile(dir.path() / "a.html",
        "<script>window.webkit.messageHandlers.log.postMessage('page sees ' + (window.early || 'nothing'));</script>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    auto& controller = view->configuration().userContentController();
    controller.addScriptMessageHandler(handler, "log");
    controller.addUserScript({"window.early = 'start';", webkit::WKUserScriptInjectionTime::atDocumentStart, true});
    controller.addUserScript({"window.webkit.messageHandlers.log.postMessage('end ran');",
        webkit::WKUserScriptInjectionTime::atDocumentEnd, true});
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 2; }));
    // The page sees 'start', so the start script ran before the page's script. 'end ran' comes
    // second, after the page's own post.
    EXPECT_EQ(handler->messages[0].body, ScriptValue("page sees start"));
    EXPECT_EQ(handler->messages[1].body, ScriptValue("end ran"));

    // After removeAllUserScripts a reload yields only the page's own post. The settle and the
    // recount guard against a late post from an end script that should no longer run.
    controller.removeAllUserScripts();
    handler->messages.clear();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 1; }));
    settle(0.2);
    ASSERT_EQ(handler->messages.size(), 1u);
    EXPECT_EQ(handler->messages[0].body, ScriptValue("page sees nothing"));
}

TEST_F(WebKitGtkTest, FileAccessFromFilePagesFollowsThePreferenceSetBeforeTheLoad)
{
    // The file content is 12 characters long, which is the length the page reports when the
    // request is allowed.
    writeFile(dir.path() / "data.json", "{\"ok\": true}");
    writeFile(dir.path() / "a.html",
        "<script>"
        "const request = new XMLHttpRequest();"
        "request.onload = () => window.webkit.messageHandlers.log.postMessage('read ' + request.responseText.length);"
        "request.onerror = () => window.webkit.messageHandlers.log.postMessage('refused');"
        "try { request.open('GET', 'data.json'); request.send(); }"
        "catch (e) { window.webkit.messageHandlers.log.postMessage('refused'); }"
        "</script>");
    // Each round uses a fresh view and sets the preference before its load. Refused is checked
    // first, so the allowed round cannot leave anything behind for it.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        auto handler = std::make_shared<RecordingHandler>();
        auto view = makeWebView();
        view->configuration().userContentController().addScriptMessageHandler(handler, "log");
        view->configuration().preferences().setValue("allowFileAccessFromFileURLs", allowed);
        ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
        ASSERT_TRUE(waitFor([&] { return !handler->messages.empty(); }));
        // Both the onerror path and a throw from open or send report 'refused', so either way of
        // blocking counts.
        EXPECT_EQ(handler->messages[0].body, ScriptValue(allowed ? "read 12" : "refused"));
    }
}

// WebKitGTK names no frame for a navigation or a message; what it does tell is which document each
// response is for, and that is where a frame inside the page is stopped before any of it runs. A
// frame that does run cannot post, and what its page sends counts as a frame's.
TEST_F(WebKitGtkTest, EveryFramesDocumentIsAskedAboutAndARefusedOneNeverRuns)
{
    // The outer page loads inner.html twice, once by an iframe and once by an object with a
    // ?object query. It then posts 'outer' from its own script.
    writeFile(dir.path() / "outer.html",
        "<iframe src=\"inner.html\"></iframe><object data=\"inner.html?object\" type=\"text/html\"></object>"
        "<script>window.webkit.messageHandlers.bridge.postMessage('outer');</script>");
    // inner.html tries to post its query string. After 50 ms it navigates to an https URL, which
    // only shows up as a policy action if the frame's document ran.
    writeFile(dir.path() / "inner.html",
        "<script>try { window.webkit.messageHandlers.bridge.postMessage('inner ' + location.search); } catch (e) {}"
        "setTimeout(() => { location.href = 'https://bridge.example/from-inner'; }, 50);</script>");
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "frames refused" : "frames allowed");
        // A fresh delegate for each round, made before makeWebView, so responses and actions hold
        // only this round's entries.
        delegate = std::make_shared<RecordingDelegate>();
        delegate->refuseFrameDocuments = refuse;
        auto handler = std::make_shared<RecordingHandler>();
        auto view = makeWebView();
        ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
        ASSERT_TRUE(loadAndWait(*view, dir.path() / "outer.html"));
        // Three responses are expected: outer.html and one for each of the two frames.
        ASSERT_TRUE(waitFor([&] { return delegate->responses.size() >= 3; }));
        // When frames are allowed, the wait covers the inner page's 50 ms timer so its navigation
        // is present before the checks.
        if (!refuse) {
            ASSERT_TRUE(waitFor([&] {
                return std::any_of(delegate->actions.begin(), delegate->actions.end(), [](const auto& action) {
                    return action.request.url->absoluteString() == "https://bridge.example/from-inner";
                });
            }));
        }
        // The full second matters most in the refused round, where nothing is waited on: it is
        // long enough for a 50 ms timer that wrongly ran to show up.
        settle(1.0);

        ASSERT_GE(delegate->responses.size(), 3u);
        EXPECT_TRUE(delegate->responses[0].isForMainFrame);
        EXPECT_EQ(delegate->responses[0].url->lastPathComponent(), "outer.html");
        std::size_t frames = 0;
        // Every response after the first must be for a frame and for inner.html; the counter
        // checks there are exactly two such responses.
        for (std::size_t i = 1; i < delegate->responses.size(); ++i) {
            EXPECT_FALSE(delegate->responses[i].isForMainFrame);
            EXPECT_EQ(delegate->responses[i].url->lastPathComponent(), "inner.html");
            ++frames;
        }
        EXPECT_EQ(frames, 2u) << "the iframe and the object's frame";
        std::vector<std::string> bodies;
        for (const auto& message : handler->messages) {
            bodies.push_back(message.body.stringValue().value_or(""));
            // The page holds frames: what it posts may be theirs.
            EXPECT_FALSE(message.frameInfo.isMainFrame);
            EXPECT_EQ(message.frameInfo.request.url->lastPathComponent(), "outer.html");
        }
        // Any action to the inner page's target must come from a frame, never from the main frame.
        bool innerNavigated = false;
        for (const auto& action : delegate->actions) {
            if (action.request.url->absoluteString() == "https://bridge.example/from-inner") {
                innerNavigated = true;
                EXPECT_FALSE(action.sourceFrame.isMainFrame);
            }
        }
        // A frame has no message handlers of its own, whether its document was allowed or not.
        EXPECT_EQ(bodies, std::vector<std::string>{"outer"});
        if (refuse) {
            EXPECT_FALSE(innerNavigated);
        } else {
            EXPECT_TRUE(innerNavigated) << "a frame's own navigation reaches the policy, as a frame's";
        }
    }
}

// Every kind of frame a page can make, each trying to post (through its own handlers and through
// its parent's) and to navigate to a command; the host allows every document, as a host that does
// not refuse frames would. Nothing of theirs may arrive as the main frame's.
struct FrameKind {
    // The name labels the trace and ends the target URL, so each kind navigates to an address of
    // its own.
    const char* name;
    const char* make;  // page script that makes the frame from `body`, the frame's script text
};

TEST_F(WebKitGtkTest, NoKindOfFrameSendsAsTheMainFrame)
{
    // The kinds are: a srcdoc frame; a sandboxed srcdoc frame with scripts allowed; a blank frame
    // written with document.write; the same frame clicking a link instead of assigning location; a
    // data URL; a blob URL; and a written frame nested two deep. The written-click kind rewrites
    // the text location.href = target found in the frame's script.
    const std::vector<FrameKind> kinds = {
        {"srcdoc", "const f = document.createElement('iframe'); f.srcdoc = body; document.body.appendChild(f);"},
        {"sandboxed", "const f = document.createElement('iframe'); f.sandbox = 'allow-scripts'; f.srcdoc = body;"
                      " document.body.appendChild(f);"},
        {"written", "const f = document.createElement('iframe'); document.body.appendChild(f);"
                    " f.contentDocument.write(body); f.contentDocument.close();"},
        {"written-click", "const f = document.createElement('iframe'); document.body.appendChild(f);"
                          " f.contentDocument.write(body.replace('location.href = target', "
                          "'const a = document.createElement(\"a\"); a.href = target; document.documentElement.appendChild(a); a.click()'));"
                          " f.contentDocument.close();"},
        {"data", "const f = document.createElement('iframe'); f.src = 'data:text/html,' + encodeURIComponent(body);"
                 " document.body.appendChild(f);"},
        {"blob", "const f = document.createElement('iframe');"
                 " f.src = URL.createObjectURL(new Blob([body], {type: 'text/html'})); document.body.appendChild(f);"},
        {"nested", "const f = document.createElement('iframe'); document.body.appendChild(f);"
                   " const d = f.contentDocument; d.open(); d.write('<body></body>'); d.close();"
                   " const g = d.createElement('iframe'); d.body.appendChild(g);"
                   " g.contentDocument.write(body); g.contentDocument.close();"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string target = std::string("https://bridge.example/") + kind.name;
        // The frame tries three routes to the handler: its own window, parent and top. Each try
        // swallows errors, so a failed post does not stop the navigation at the end.
        const std::string frameScript = std::string("<script>const target = '") + target + "';"
            "try { window.webkit.messageHandlers.bridge.postMessage('own'); } catch (e) {}"
            "try { parent.webkit.messageHandlers.bridge.postMessage('parent'); } catch (e) {}"
            "try { top.webkit.messageHandlers.bridge.postMessage('top'); } catch (e) {}"
            "location.href = target;</script>";
        // The frame's script as a JavaScript string that cannot end the page's script element.
        std::string quoted = "'";
        // Each '<' becomes \x3c, so a '</script>' inside the body cannot close the page's script
        // element. Each single quote is escaped because the literal is single-quoted.
        for (const char c : frameScript) {
            quoted += c == '<' ? std::string("\\x3c") : c == '\'' ? std::string("\\'") : std::string(1, c);
        }
        quoted += "'";
        // The newline ends the body declaration before the kind's script text, which uses the name
        // body.
        writeFile(dir.path() / "page.html", "<body><script>const body = " + quoted + ";\n" + kind.make + "</script></body>");
        delegate = std::make_shared<RecordingDelegate>();
        auto handler = std::make_shared<RecordingHandler>();
        auto view = makeWebView();
        ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
        ASSERT_TRUE(loadAndWait(*view, dir.path() / "page.html"));
        // The wait is on the frame's navigation to target reaching the policy, the last thing its
        // script does. The settle then leaves time for any messages still in flight.
        ASSERT_TRUE(waitFor([&] {
            return std::any_of(delegate->actions.begin(), delegate->actions.end(),
                [&](const auto& action) { return action.request.url->absoluteString() == target; });
        }));
        settle(0.3);

        // A frame's navigation must never carry the main frame as its source.
        for (const auto& action : delegate->actions) {
            if (action.request.url->absoluteString() == target) {
                EXPECT_FALSE(action.sourceFrame.isMainFrame);
            }
        }
        std::vector<std::string> bodies;
        for (const auto& message : handler->messages) {
            bodies.push_back(message.body.stringValue().value_or(""));
            // Any message that does arrive, including one posted through parent or top, must not
            // be marked as the main frame's.
            EXPECT_FALSE(message.frameInfo.isMainFrame) << bodies.back();
        }
        for (const auto& body : bodies) {
            EXPECT_NE(body, "own") << "a frame has no handlers of its own";
        }
    }
}

// The same page without frames: its own messages and navigations are the main frame's.
TEST_F(WebKitGtkTest, APageWithoutFramesSendsAsTheMainFrame)
{
    // The same shape as the frame script, run by the page itself: one post, then after 50 ms a
    // navigation to an https URL.
    writeFile(dir.path() / "page.html",
        "<body><script>window.webkit.messageHandlers.bridge.postMessage('page');"
        "setTimeout(() => { location.href = 'https://bridge.example/page'; }, 50);</script></body>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "page.html"));
    // Two actions are expected: the initial load and the page's own timed navigation.
    ASSERT_TRUE(waitFor([&] { return delegate->actions.size() == 2 && handler->messages.size() == 1; }));
    EXPECT_TRUE(delegate->actions[1].sourceFrame.isMainFrame);
    EXPECT_EQ(delegate->actions[1].request.url->absoluteString(), "https://bridge.example/page");
    EXPECT_TRUE(handler->messages[0].frameInfo.isMainFrame);
    EXPECT_EQ(handler->messages[0].body, ScriptValue("page"));
}

// A srcdoc frame's document is a frame's document like any other: a host that refuses those sees
// it and its script never runs.
TEST_F(WebKitGtkTest, ASrcdocFrameIsAskedAboutAsAFramesDocument)
{
    // The srcdoc frame's only script navigates, so any action to that URL would show the refused
    // document had run.
    writeFile(dir.path() / "page.html",
        "<body><iframe srcdoc=\"<script>location.href = 'https://bridge.example/srcdoc';</script>\"></iframe></body>");
    delegate->refuseFrameDocuments = true;
    auto view = makeWebView();
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "page.html"));
    // Two responses are expected: the page itself and the srcdoc document.
    ASSERT_TRUE(waitFor([&] { return delegate->responses.size() == 2; }));
    settle(0.5);
    // The srcdoc document is reported under about:srcdoc and as a frame's response.
    EXPECT_EQ(delegate->responses[1].url->absoluteString(), "about:srcdoc");
    EXPECT_FALSE(delegate->responses[1].isForMainFrame);
    for (const auto& action : delegate->actions) {
        EXPECT_NE(action.request.url->absoluteString(), "https://bridge.example/srcdoc");
    }
}

// A message names the document that posted it, as it was then, not what the bookkeeping of commits
// says: a page that changed its own URL posts under the new one.
TEST_F(WebKitGtkTest, AMessageNamesTheDocumentThatPostedIt)
{
    // pushState changes the page's URL to end in #moved without a new load, before the page posts.
    writeFile(dir.path() / "a.html",
        "<script>history.pushState(null, '', '#moved');"
        "window.webkit.messageHandlers.bridge.postMessage('after the move');</script>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 1; }));
    ASSERT_TRUE(handler->messages[0].frameInfo.request.url);
    // The message carries the URL with #moved, while committed below holds only the loaded URL.
    // The sender's URL therefore comes from the document at posting time.
    EXPECT_EQ(handler->messages[0].frameInfo.request.url->absoluteString(),
        fileURL(dir.path() / "a.html").absoluteString() + "#moved");
    EXPECT_EQ(delegate->committed, std::vector<std::string>{fileURL(dir.path() / "a.html").absoluteString()});
}

// A handler that refuses the sender is asked before the body is read, and never gets the message.
class RefusingHandler : public RecordingHandler {
public:
    // Each entry is the handler name, a space and the sender's last path component, or nothing
    // after the space when the frame has no URL.
    std::vector<std::string> asked;
    // Returns false for every message, so no message ever reaches the inherited recording of
    // bodies.
    bool userContentControllerShouldReceiveScriptMessage(
        webkit::WKUserContentController&, const std::string& name, const webkit::WKFrameInfo& frame) override
    {
        asked.push_back(name + " " + (frame.request.url ? frame.request.url->lastPathComponent() : ""));
        return false;
    }
};

TEST_F(WebKitGtkTest, ARefusedSenderIsAskedAboutBeforeItsBodyIsRead)
{
    // The body is a string of 1 << 20 = 1,048,576 characters, large enough that reading it would
    // be costly before a refusal.
    writeFile(dir.path() / "a.html", "<script>window.webkit.messageHandlers.bridge.postMessage('x'.repeat(1 << 20));</script>");
    auto handler = std::make_shared<RefusingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_TRUE(waitFor([&] { return handler->asked.size() == 1; }));
    // Exactly one question, naming the bridge handler and the page that sent it.
    EXPECT_EQ(handler->asked[0], "bridge a.html");
    settle(0.2);
    // After the settle, messages is still empty: a refused message never reaches the handler.
    EXPECT_TRUE(handler->messages.empty());
}

TEST_F(WebKitGtkTest, AServersRedirectIsAskedAboutAgainMarkedAsOne)
{
    platform::net::TestServer server;
    // A 302 with an empty body and a Location header pointing at /target on the same server.
    platform::net::TestResponse redirect = platform::net::TestResponse::text(302, "", "text/plain");
    redirect.headers.set("Location", server.url("/target"));
    server.route("/start", redirect);
    server.route("/target", platform::net::TestResponse::text(200, "<p>target</p>", "text/html"));
    auto view = makeWebView();
    view->loadRequest(webkit::URLRequest(*platform::foundation::URL::fromString(server.url("/start"))));
    ASSERT_TRUE(waitFor([&] { return !delegate->finished.empty(); }));

    // Two actions: the first request, not a redirect, and the target asked about again with
    // isRedirect set.
    ASSERT_EQ(delegate->actions.size(), 2u);
    EXPECT_EQ(delegate->actions[0].request.url->absoluteString(), server.url("/start"));
    EXPECT_FALSE(delegate->actions[0].isRedirect);
    EXPECT_EQ(delegate->actions[1].request.url->absoluteString(), server.url("/target"));
    EXPECT_TRUE(delegate->actions[1].isRedirect);
    // Only the final URL commits; the redirecting URL never becomes the page.
    EXPECT_EQ(delegate->committed, std::vector<std::string>{server.url("/target")});
}

TEST_F(WebKitGtkTest, WhileAnotherPageLoadsTheCommittedPageIsStillTheSender)
{
    platform::net::TestServer server;
    // Requests to /slow get no answer while the test runs, so the next load stays in flight.
    server.holdRoute("/slow");
    writeFile(dir.path() / "a.html", "<p>a</p>");
    auto handler = std::make_shared<RecordingHandler>();
    auto view = makeWebView();
    ASSERT_TRUE(view->configuration().userContentController().addScriptMessageHandler(handler, "bridge"));
    ASSERT_TRUE(loadAndWait(*view, dir.path() / "a.html"));
    ASSERT_EQ(delegate->committed.size(), 1u);
    EXPECT_EQ(delegate->committed[0], fileURL(dir.path() / "a.html").absoluteString());

    // The next page is asked for and never answers: the old document still runs, and sends.
    view->loadRequest(webkit::URLRequest(*platform::foundation::URL::fromString(server.url("/slow"))));
    // One request seen by the server shows the new load is under way before the old page is asked
    // to post.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    // This evaluation runs in a.html, which is still the committed page while /slow waits.
    view->evaluateJavaScript("window.webkit.messageHandlers.bridge.postMessage('still here')");
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 1; }));
    ASSERT_TRUE(handler->messages[0].frameInfo.request.url);
    EXPECT_EQ(handler->messages[0].frameInfo.request.url->lastPathComponent(), "a.html");
    // The committed count stays 1: the held load never replaced a.html.
    EXPECT_EQ(delegate->committed.size(), 1u);
}

}  // namespace
}  // namespace pravix::desktop::test
