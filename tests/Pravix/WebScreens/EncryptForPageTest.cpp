/*
 * Checks the home screen's handling of the page's encryptPayload script message. A text body is
 * encrypted with a key read from a resource file and handed back later by evaluating
 * handleEncryptedPayload in the same web view. The fixture writes a 32-byte key, wires the screen
 * as the web view's navigation delegate and message handler, and declares the answer function on
 * the page. Messages are then posted through the engine or straight into
 * userContentControllerDidReceiveScriptMessage. Evaluated scripts accumulate on one engine, so
 * tests compare counts taken before and after a drain.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "Platform/WebKit/WKScriptMessage.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace webkit = platform::webkit;

// The page's "encryptPayload" message and its answer through "handleEncryptedPayload".
class EncryptForPageTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        writeKey(32);
        home = shownScreen<HomeWVC>(appPage());
        auto webView = home->webView.lock();
        webView->setNavigationDelegate(home);
        webView->configuration().userContentController().addScriptMessageHandler(home, "encryptPayload");
        engine(webView).definePageFunction("handleEncryptedPayload");
    }
    void writeKey(std::size_t size) {
        std::string key(size, '\0');
        // iota fills the bytes 0, 1, 2 and so on, so a size of 33 ends in byte 32. Every key is
        // thus predictable, which lets a fixed answer be compared.
        std::iota(key.begin(), key.end(), '\0');
        writeResource("key.pem", key);
    }
    std::vector<std::string> scripts() { return engine(home->webView.lock()).evaluatedScripts(); }
    void post(webkit::ScriptValue body) { engine(home->webView.lock()).simulateScriptMessage("encryptPayload", body); }

    std::shared_ptr<HomeWVC> home;
};

// The known answer for "hello" under the 32-byte key 00 01 .. 1f (made with the openssl tools).
const std::string helloPayload =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh/fswK66fYLIZI3UTX+hQeJtOaOkB6LylDo7R1tBYBi4n/RLa+36VmdC4Sa2MLjwh8=";

TEST_F(EncryptForPageTest, ATextIsAnsweredLaterWithThePayloadAndOnlyItsSizeIsLogged) {
    post("hello");
    EXPECT_TRUE(scripts().empty()) << "the reply is queued, not sent inside the message";
    drain();
    EXPECT_EQ(scripts(), std::vector<std::string>{"handleEncryptedPayload('" + helloPayload + "');"});
    EXPECT_TRUE(printed("recieved message encryptPayload (5 bytes)"));
    // Only the byte count reaches the console; no line may contain the plain text.
    for (const auto& line : console->lines()) {
        EXPECT_EQ(line.find("hello"), std::string::npos) << line;
    }
}

TEST_F(EncryptForPageTest, WhatIsNotATextRequestGetsNoAnswer) {
    struct Case {
        std::string name;
        webkit::ScriptValue body;
        std::string line;
    };
    // Numbers, dictionaries and empty values are logged as not text and ignored, while a text
    // under another message name is logged with its size yet never answered.
    const std::vector<Case> cases = {
        {"encryptPayload", webkit::ScriptValue(42), "recieved message encryptPayload (not text)"},
        {"encryptPayload", webkit::ScriptValue::dictionary({{"text", "x"}}), "recieved message encryptPayload (not text)"},
        {"encryptPayload", webkit::ScriptValue(), "recieved message encryptPayload (not text)"},
        {"somethingElse", webkit::ScriptValue("hello"), "recieved message somethingElse (5 bytes)"},
    };
    for (const auto& c : cases) {
        console->clear();
        // Messages are built by hand so the name and body can be chosen freely; the sending frame
        // is the app's own page, so only the body or the name decides.
        webkit::WKScriptMessage message{c.name, c.body, {true, webkit::URLRequest(appPage())}};
        home->userContentControllerDidReceiveScriptMessage(
            home->webView.lock()->configuration().userContentController(), message);
        drain();
        EXPECT_TRUE(printed(c.line)) << c.line;
        EXPECT_TRUE(scripts().empty()) << c.line;
    }
}

TEST_F(EncryptForPageTest, KeyProblemsAreReportedAndAnsweredWithNothing) {
    struct Case {
        std::optional<std::size_t> keySize;  // none: no key file where the setting points
        std::string line;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Error: Could not load IV and Key"},
        {0, "Error: Encryption or HMAC failed"},
        {20, "Error: Encryption or HMAC failed"},
        {33, "Error: Encryption or HMAC failed"},
        {16, ""},
        {24, ""},
    };
    for (const auto& c : cases) {
        AppConfig config = appConfig();
        if (c.keySize) {
            writeKey(*c.keySize);
            // An empty keyFilePath makes the screen read the key.pem just written, so each size
            // case runs against a fresh file.
            config.keyFilePath.clear();
        } else {
            // Pointing the setting at a file that does not exist makes key loading fail before any
            // encryption is tried.
            config.keyFilePath = (resources() / "no-such-key.pem").string();
        }
        setAppConfig(config);
        console->clear();
        const auto before = scripts().size();
        post("text");
        drain();
        if (c.line.empty()) {
            // Sizes 16 and 24 are accepted like the 32 written in SetUp, each adding one evaluated
            // script; sizes 0, 20 and 33 make encryption fail and add none.
            EXPECT_EQ(scripts().size(), before + 1) << *c.keySize;
        } else {
            EXPECT_TRUE(printed(c.line)) << c.line;
            EXPECT_EQ(scripts().size(), before) << c.line;
        }
    }
}

TEST_F(EncryptForPageTest, OnlyTheAppsOwnPagesMayAskForEncryption) {
    struct Case {
        std::optional<std::string> sender;  // the posting frame's page
        bool answered;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true},  // no frame URL: the web view's page (the app's) counts
        {appPage("home").absoluteString(), true},
        {bridgeURL("/wellness/terms.php"), true},
        {"https://evil.example/", false},
        {"file:///tmp/page.html", false},
    };
    for (const auto& c : cases) {
        console->clear();
        const auto before = scripts().size();
        webkit::WKScriptMessage message{"encryptPayload", "hello", {}};
        if (c.sender) {
            // Only the frame's URL varies. The app's bundled pages and bridge URLs pass, while
            // another site or a file outside the bundle is refused and its URL is logged.
            message.frameInfo.request = webkit::URLRequest(url(*c.sender));
        }
        home->userContentControllerDidReceiveScriptMessage(
            home->webView.lock()->configuration().userContentController(), message);
        drain();
        EXPECT_EQ(scripts().size(), before + (c.answered ? 1 : 0)) << c.sender.value_or("(web view)");
        EXPECT_EQ(printed("refused encryptPayload from a page that is not the app's: " + c.sender.value_or("")),
                  !c.answered);
    }
}

TEST_F(EncryptForPageTest, AReplyForAScreenOrWebViewThatHasGoneIsDropped) {
    auto webView = home->webView.lock();
    home->encryptForPage("hello", "key");
    // The web view is detached and every strong reference is dropped before the queued reply runs,
    // so the weak webView has expired when drain reaches it.
    webView->removeFromSuperview();
    keep.clear();
    webView.reset();
    EXPECT_TRUE(home->webView.expired());
    drain();  // nothing to evaluate in, nothing crashes

    // Here the screen itself goes away while secondWeb keeps its web view alive, so the test can
    // see that no script reached that web view.
    auto second = shownScreen<HomeWVC>(appPage());
    auto secondWeb = second->webView.lock();
    second->encryptForPage("hello", "key");
    std::weak_ptr<HomeWVC> weakSecond = second;
    // Clearing the window root and both local pointers releases the screens; weakSecond expiring
    // shows the pending reply did not keep the screen alive.
    window->setRootViewController(nullptr);
    home.reset();
    second.reset();
    drain();
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_TRUE(engine(secondWeb).evaluatedScripts().empty());
}

}  // namespace
}  // namespace pravix
