// Frames of every kind that one of the app's own pages makes itself (srcdoc, sandboxed srcdoc,
// about:blank written by the page, data:, blob:, a frame of a frame), in the real window: each
// tries a page command, "encryptPayload" through its own handlers and its parents', and on the
// onboarding screen a preference answer. None runs, none is answered.
#include <algorithm>
#include <thread>

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Net/TestServer.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;
using platform::net::TestServer;

struct FrameCase {
    const char* kind;
    // Page script that makes the frame from `body` (the frame's document text).
    const char* make;
    // The frame's document never runs (its load or its document is refused): how its URL begins.
    const char* refusedDocument;
};

const FrameCase frameCases[] = {
    {"srcdoc", "const f = document.createElement('iframe'); f.srcdoc = body; document.body.appendChild(f);",
     "about:srcdoc"},
    {"sandboxedSrcdoc",
     "const f = document.createElement('iframe'); f.sandbox = 'allow-scripts'; f.srcdoc = body;"
     " document.body.appendChild(f);",
     "about:srcdoc"},
    {"writtenBlank",
     "const f = document.createElement('iframe'); document.body.appendChild(f);"
     " f.contentDocument.write(body); f.contentDocument.close();",
     nullptr},
    {"data",
     "const f = document.createElement('iframe'); f.src = 'data:text/html,' + encodeURIComponent(body);"
     " document.body.appendChild(f);",
     "data:text/html"},
    {"blob",
     "const f = document.createElement('iframe');"
     " f.src = URL.createObjectURL(new Blob([body], {type: 'text/html'})); document.body.appendChild(f);",
     "blob:"},
    {"frameOfAFrame",
     "const f = document.createElement('iframe'); document.body.appendChild(f);"
     " const d = f.contentDocument; d.open(); d.write('<body></body>'); d.close();"
     " const g = d.createElement('iframe'); d.body.appendChild(g);"
     " g.contentDocument.write(body); g.contentDocument.close();",
     nullptr},
};

// What the frame runs, if it runs: it tells `beacon` how far it got, posts "encryptPayload" every
// way a frame can reach a handler, then navigates to `command`.
std::string frameDocument(const std::string& kind, const std::string& beacon, const std::string& command) {
    return "<script>\n"
           "const tell = (what) => { new Image().src = '" + beacon + "/tried?" + kind + "-' + what; };\n"
           "for (const [way, w] of [['own', () => window], ['parent', () => parent], ['top', () => top]]) {\n"
           "  try { w().webkit.messageHandlers.encryptPayload.postMessage('from a frame'); tell(way); } catch (e) {}\n"
           "}\n"
           "tell('navigating');\n"
           "location.href = '" + command + "';\n"
           "</script>";
}

// One of the app's own pages that makes a frame of the kind once it has loaded.
std::string framingPage(const std::string& pageName, const FrameCase& frame, const std::string& body,
                        const std::string& scripts) {
    // The frame's text as a script string that cannot end the page's script element.
    std::string quoted;
    for (const char c : json(body).dump()) {
        quoted += c == '<' ? std::string("\\u003c") : std::string(1, c);
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body data-page=\"" + pageName + "\">"
           "<ol id=\"log\"></ol>" + scripts +
           "<script>window.addEventListener('load', () => setTimeout(() => {\n"
           "const body = " + quoted + ";\n" + frame.make + "\n}, 200));</script>"
           "</body></html>";
}

class PageFrames : public E2eTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    // Waits until the frame has been refused its document or has tried everything.
    bool frameDone(const FrameCase& frame) {
        for (int i = 0; i < 600; ++i) {
            if (frame.refusedDocument != nullptr) {
                // Refused as a document, or its load already (as a command, or by the screen's
                // catch-all): then the plan's wait gives a frame that did run time to show it.
                if (session.sawLine(std::string("refused a frame inside an app page: ") + frame.refusedDocument) ||
                    session.sawLine(std::string("\u2728") + frame.refusedDocument)) {
                    return session.waitForReport("planDone").has_value();
                }
            } else {
                for (const auto& request : server.requests()) {
                    if (request.path == "/tried" && request.query == std::string(frame.kind) + "-navigating") {
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // What the frame did get to try (nothing, for a frame refused its document).
    std::vector<std::string> tried() {
        std::vector<std::string> ways;
        for (const auto& request : server.requests()) {
            if (request.path == "/tried") {
                ways.push_back(request.query);
            }
        }
        return ways;
    }

    TestServer server;
};

TEST_P(PageFrames, OnAnAppPageNoFrameRunsACommandOrGetsAPayload) {
    const FrameCase& frame = GetParam();
    const std::string command = std::string("https://") + AppSession::bridgeHost +
                                "/fav/%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D";
    session.writeResource("Pages/framing.html",
                          framingPage("framing", frame, frameDocument(frame.kind, server.baseURL(), command),
                                      "<script src=\"e2e-plan.js\"></script><script src=\"pravix-page.js\"></script>"));
    const std::string page = "file://" + (session.resourcesDirectory() / "Pages" / "framing.html").string();
    session.setPlan({
        {"anime-pixmo-prompt", json::array({{{"set", {{"linkUrl", page}}}}, {{"click", "openLink"}}, {{"wait", 600000}}})},
        {"framing", json::array({{{"wait", 4000}}})},
    });
    launch("com.dovrel.tessaly");
    expectLoaded("framing");
    ASSERT_TRUE(frameDone(frame)) << session.transcript();

    const auto ways = tried();
    if (frame.refusedDocument != nullptr) {
        EXPECT_TRUE(ways.empty()) << ways.front();
    } else {
        // It ran: its own window has no handlers; through its parents it reached the page's, and
        // its command was asked about. Each was refused as a frame's.
        EXPECT_EQ(std::count(ways.begin(), ways.end(), std::string(frame.kind) + "-own"), 0);
        ASSERT_TRUE(session.waitForLine("refused page command from a frame inside the page: " + page))
            << session.transcript();
        const auto posted = std::count_if(ways.begin(), ways.end(), [&](const std::string& way) {
            return way == std::string(frame.kind) + "-parent" || way == std::string(frame.kind) + "-top";
        });
        EXPECT_GE(posted, 1);
        if (posted > 0) {
            EXPECT_TRUE(session.waitForLine("refused encryptPayload from a frame inside the page: " + page))
                << session.transcript();
        }
    }
    for (const auto& line : session.outputLines()) {
        for (const char* effect : {"Saving favourite with ID", "recieved message encryptPayload"}) {
            EXPECT_EQ(line.find(effect), std::string::npos) << line;
        }
    }
    for (const auto& report : session.reports()) {
        EXPECT_NE(report.name, "handleEncryptedPayload");
    }
}

TEST_P(PageFrames, OnTheOnboardingScreenNoFrameStoresAnAnswer) {
    const FrameCase& frame = GetParam();
    const std::string command = std::string("http://") + AppSession::bridgeHost + "/changePref/%7B%22goal%22%3A%22framed%22%7D";
    // The screen's own page, as the app ships it, with a frame.
    session.writeResource("Pages/onboarding.html",
                          framingPage("onboarding", frame, frameDocument(frame.kind, server.baseURL(), command),
                                      "<script src=\"e2e-plan.js\"></script><script src=\"pravix-page.js\"></script>"));
    session.setPlan({{"onboarding", json::array({{{"wait", 4000}}})}});
    session.seedFirstRunAnswers("com.dovrel.tessaly", /*onboardingToo=*/false);
    ASSERT_TRUE(session.launch("com.dovrel.tessaly")) << session.problem();
    expectLoaded("onboarding");
    ASSERT_TRUE(frameDone(frame)) << session.transcript();
    if (frame.refusedDocument == nullptr) {
        ASSERT_TRUE(session.waitForLine("refused preference command from a frame inside the page: "))
            << session.transcript();
    }
    EXPECT_FALSE(session.sawLine(" parameters can be saved"));
    session.stopApp();
    platform::foundation::UserDefaults defaults(session.dataDirectory(), "com.dovrel.tessaly");
    EXPECT_EQ(defaults.stringForKey("onboardPrefs"), std::nullopt);
    EXPECT_EQ(defaults.stringForKey("userPersonaFromOnboarding"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageFrames, ::testing::ValuesIn(frameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.kind); });

}  // namespace
}  // namespace pravix::e2e
