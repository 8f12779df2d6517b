// Senders that are not the main frame of one of the app's pages, in the real window: a page of
// another site, frames of other pages inside an app page, and a server's redirects each try every
// page command and "encryptPayload"; none runs.
#include <fstream>
#include <thread>

#include "Platform/Net/TestServer.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;
using platform::net::TestResponse;
using platform::net::TestServer;

// Every command row that acts, each with a payload it would act on ("navigate-back" last, so that
// a run where commands do get through still shows the others).
std::vector<std::string> everyCommand() {
    const std::string bridge = std::string("https://") + AppSession::bridgeHost;
    const std::string link = "%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D";
    return {
        bridge + "/load-home",
        bridge + "/settings",
        bridge + "/give-token",
        bridge + "/show-toast/%7B%22message%22%3A%22hi%22%7D",
        bridge + "/regenerate",
        bridge + "/reload",
        bridge + "/fav/" + link,
        bridge + "/remove-fav/" + link,
        bridge + "/download-all/%7B%22images%22%3A%5B%22https%3A%2F%2Fimg.example%2Fa.png%22%5D%7D",
        bridge + "/download/" + link,
        bridge + "/share/" + link,
        bridge + "/remove-recipe/1",
        bridge + "/fav-list",
        bridge + "/load-favimage",
        bridge + "/go-back",
        bridge + "/copy/%7B%22text%22%3A%22stolen%22%7D",
        bridge + "/load-generated",
        bridge + "/generate/%7B%22id%22%3A1%2C%22userPrompt%22%3A%22x%22%2C%22prompt%22%3A%22x%22%7D",
        bridge + "/favorite/1",
        bridge + "/unfavorite/1",
        bridge + "/load-favourites",
        bridge + "/fridgegoback",
        bridge + "/workoutCategory/abc",
        bridge + "/create/%7B%22model%22%3A%22x%22%7D",
        bridge + "/navigate-back",
    };
}

// A page of somebody else's: once loaded it posts "encryptPayload", then navigates to every
// command, and tells `beaconBase` + "/tried" how far it got.
std::string foreignPage(const std::string& beaconBase) {
    return "<!DOCTYPE html><html><body><p>Somebody else's page</p><script>\n"
           "const commands = " + json(everyCommand()).dump() + ";\n"
           "const beacon = (what) => { new Image().src = '" + beaconBase + "/tried?' + what; };\n"
           "window.addEventListener('load', () => setTimeout(() => {\n"
           "  const handlers = window.webkit && window.webkit.messageHandlers;\n"
           "  if (handlers && handlers.encryptPayload) {\n"
           "    handlers.encryptPayload.postMessage('from ' + location.href);\n"
           "    beacon('message');\n"
           "  }\n"
           "  let i = 0;\n"
           "  const next = () => {\n"
           "    if (i === commands.length) { beacon('commands=' + i); return; }\n"
           "    location.href = commands[i++];\n"
           "    setTimeout(next, 250);\n"
           "  };\n"
           "  next();\n"
           "}, 100));\n"
           "</script></body></html>";
}

class HostileSenders : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        server.route("/foreign.html", TestResponse::text(200, foreignPage(server.baseURL()), "text/html"));
        const auto commands = everyCommand();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            TestResponse redirect = TestResponse::text(302, "", "text/plain");
            redirect.headers.set("Location", commands[i]);
            server.route("/redirect/" + std::to_string(i), redirect);
        }
    }

    // Waits until the foreign page has said it tried every command (its start waits for the app's
    // start and a web process of its own, which take long on a busy machine).
    bool foreignPageTriedEverything() {
        const std::string done = "commands=" + std::to_string(everyCommand().size());
        const auto until = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < until) {
            for (const auto& request : server.requests()) {
                if (request.path == "/tried" && request.query == done) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::size_t linesStartingWith(const std::string& text) {
        std::size_t count = 0;
        for (const auto& line : session.outputLines()) {
            count += line.rfind(text, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Waits until `count` lines start with `text`; false when fewer came within the tests' patience.
    bool waitForLines(const std::string& text, std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < until) {
            if (linesStartingWith(text) >= count) {
                return linesStartingWith(text) == count;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // No command or message did anything: none of their console lines, and no page call reported.
    void expectNothingRan() {
        for (const auto& line : session.outputLines()) {
            for (const char* effect : {"debug: requesting token", "Saving favourite with ID", "Removing favourite",
                                       "\U0001F64B", "ModeResponse(", "Received raw text response", "favourites ["}) {
                EXPECT_EQ(line.find(effect), std::string::npos) << line;
            }
        }
        for (const auto& report : session.reports()) {
            EXPECT_NE(report.name, "handleEncryptedPayload");
            EXPECT_NE(report.name, "triggerEncryption");
            EXPECT_NE(report.name, "reloadPage");
            EXPECT_NE(report.name, "loadPage");
        }
    }

    TestServer server;
};

TEST_F(HostileSenders, APageOfAnotherSiteRunsNoCommandAndGetsNoPayload) {
    const std::string foreign = server.url("/foreign.html");
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"linkUrl", foreign}}}}, {{"click", "openLink"}},
        {{"wait", 600000}},  // the page is being left: nothing more from it
    })}});
    launch("com.dovrel.tessaly");
    ASSERT_TRUE(foreignPageTriedEverything()) << session.transcript();
    ASSERT_TRUE(session.waitForLine("refused encryptPayload from a page that is not the app's: " + foreign))
        << session.transcript();
    EXPECT_TRUE(waitForLines("refused page command from a page that is not the app's: " + foreign, everyCommand().size()))
        << session.transcript();
    expectNothingRan();
}

TEST_F(HostileSenders, FramesOfOtherPagesInsideAnAppPageNeverRun) {
    const std::string httpFrame = server.url("/foreign.html") + "?frame=http";
    const auto fileFrame = session.workDirectory() / "foreign.html";
    std::ofstream(fileFrame) << foreignPage(server.baseURL());
    const std::string fileFrameURL = "file://" + fileFrame.string() + "?frame=file";
    // One of the app's pages that holds frames of other pages (as an ad or an embed would).
    session.writeResource("Pages/framed.html",
                          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body data-page=\"framed\">"
                          "<ol id=\"log\"></ol>"
                          "<iframe src=\"" + httpFrame + "\"></iframe>"
                          "<iframe src=\"" + fileFrameURL + "\"></iframe>"
                          "<script src=\"e2e-plan.js\"></script><script src=\"pravix-page.js\"></script>"
                          "</body></html>");
    const std::string framed = "file://" + (session.resourcesDirectory() / "Pages" / "framed.html").string();
    session.setPlan({
        {"anime-pixmo-prompt", json::array({{{"set", {{"linkUrl", framed}}}}, {{"click", "openLink"}}, {{"wait", 600000}}})},
        // Time enough for a frame that ran to post its message and send commands.
        {"framed", json::array({{{"wait", 4000}}})},
    });
    launch("com.dovrel.tessaly");
    expectLoaded("framed");
    EXPECT_TRUE(session.waitForLine("refused a frame inside an app page: " + httpFrame)) << session.transcript();
    EXPECT_TRUE(session.waitForLine("refused a frame inside an app page: " + fileFrameURL)) << session.transcript();
    expectReport("planDone");

    // Not one command was even asked for, no message came, and the frames never ran.
    for (const auto& command : everyCommand()) {
        EXPECT_FALSE(session.sawLine("\u2728" + command)) << command;
    }
    EXPECT_FALSE(session.sawLine("recieved message encryptPayload"));
    for (const auto& request : server.requests()) {
        EXPECT_NE(request.path, "/tried") << request.query;
    }
    expectNothingRan();
}

TEST_F(HostileSenders, AServersRedirectToACommandRunsNothing) {
    // One of the app's pages whose frames each load a URL that a server redirects to a command, and
    // whose main frame then does the same (after the frames, since it leaves the page).
    const auto commands = everyCommand();
    std::string frames;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        frames += "<iframe src=\"" + server.url("/redirect/" + std::to_string(i)) + "\"></iframe>";
    }
    TestResponse mainRedirect = TestResponse::text(302, "", "text/plain");
    mainRedirect.headers.set("Location", std::string("https://") + AppSession::bridgeHost + "/give-token");
    server.route("/redirect/main", mainRedirect);
    session.writeResource("Pages/redirects.html",
                          "<!DOCTYPE html><html><body>" + frames +
                          "<script>window.addEventListener('load', () => setTimeout(() => {"
                          "location.href = '" + server.url("/redirect/main") + "'; }, 500));</script>"
                          "</body></html>");
    const std::string page = "file://" + (session.resourcesDirectory() / "Pages" / "redirects.html").string();
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"linkUrl", page}}}}, {{"click", "openLink"}}, {{"wait", 600000}},
    })}});
    launch("com.dovrel.tessaly");

    const std::size_t tries = commands.size() + 1;
    EXPECT_TRUE(waitForLines("refused page command from a server's redirect", tries)) << session.transcript();
    std::size_t redirects = 0;
    for (const auto& request : server.requests()) {
        redirects += request.path.rfind("/redirect/", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(redirects, tries);
    EXPECT_TRUE(session.sawLine("\u2728https://bridge.pravix.invalid/give-token"));
    expectNothingRan();
}

}  // namespace
}  // namespace pravix::e2e
