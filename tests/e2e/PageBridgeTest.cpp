// The three ways between page and app, driven by the real pages in the real web engine.
#include <fstream>

#include "Platform/Net/TestServer.h"
#include "tests/e2e/E2eTest.h"
#include "tests/e2e/PayloadOpening.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

struct CallBackCase {
    const char* variant;
    const char* page;
    const char* model;    // one of the page's choices for "create"
    json firstLoadPage;   // what the first "load-home" passes to loadPage
    json secondLoadPage;  // and the second
};

const CallBackCase callBackCases[] = {
    // The first call after launch carries the refresh flag; a successful one clears it.
    {"com.dovrel.tessaly", "anime-pixmo-prompt", "neon", json::array({true, true, true}), json::array({true, true, false})},
    // The photo enhancer never passes flags.
    {"com.dovrel.nivomar", "image-enhance-home", "upscale", json::array({false, false}), json::array({false, false})},
};

void PrintTo(const CallBackCase& c, std::ostream* out) { *out << c.variant; }

class PageCommand : public E2eTest, public ::testing::WithParamInterface<CallBackCase> {};
using PageBridge = E2eTest;

TEST_P(PageCommand, ReachesTheAppAndThePageIsCalledBack) {
    const CallBackCase& want = GetParam();
    session.setPlan({{want.page, json::array({
        {{"click", "loadHome"}}, {{"waitFor", "loadPage"}},
        {{"click", "loadHome"}}, {{"waitFor", "loadPage"}, {"count", 2}},
        {{"click", "regenerate"}}, {{"waitFor", "reloadPage"}},
        {{"set", {{"model", want.model}}}}, {{"click", "create"}}, {{"waitFor", "gotoResultPage"}},
    })}});
    launch(want.variant);
    expectReport("planDone");

    std::vector<json> loadPageCalls;
    bool reloaded = false;
    bool resultShown = false;
    for (const auto& report : session.reports()) {
        if (report.name == "loadPage") loadPageCalls.push_back(report.detail);
        reloaded = reloaded || report.name == "reloadPage";
        resultShown = resultShown || report.name == "gotoResultPage";
    }
    ASSERT_EQ(loadPageCalls.size(), 2u) << session.transcript();
    EXPECT_EQ(loadPageCalls[0], want.firstLoadPage);
    EXPECT_EQ(loadPageCalls[1], want.secondLoadPage);
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(resultShown);

    // The app saw the page's navigation as a command and kept the page where it was.
    const auto command = session.waitForLine("\u2728https://bridge.pravix.invalid/load-home", 0, patience);
    ASSERT_TRUE(command) << session.transcript();
    EXPECT_TRUE(session.waitForLine("catch all", *command, patience));
    EXPECT_TRUE(session.waitForLine("cancel", *command, patience));
    EXPECT_TRUE(session.sawLine("ModeResponse(model: Optional(\"" + std::string(want.model) + "\"))"))
        << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(HomePages, PageCommand, ::testing::ValuesIn(callBackCases),
                         [](const ::testing::TestParamInfo<CallBackCase>& param) {
                             std::string name = param.param.variant;
                             return name.substr(name.rfind('.') + 1);
                         });

TEST_F(PageBridge, EncryptedPayloadOpensWithTheKeyFile) {
    // A token endpoint of the test's own, so that the test knows the token the app hands over.
    platform::net::TestServer tokens;
    const std::string token = "dev.e2e-" + sha256Hex(session.workDirectory().string()).substr(0, 24);
    tokens.route("/jwtimage/verification2.php",
                 platform::net::TestResponse::json(200, R"({"status":"success","token":")" + token + "\"}"));
    session.setConfig("tokenBaseURL", tokens.baseURL());

    const std::string text = "Grüße aus der Küche 🍅 \"quoted\" 'single' \\ back";
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"plaintext", text}}}}, {{"click", "encrypt"}}, {{"waitFor", "handleEncryptedPayload"}},
        // The launch token may still be on its way: ask again until the page gets it.
        {{"click", "giveToken"}},
        {{"waitFor", "triggerEncryption"}, {"retryClick", "giveToken"}, {"every", 1500}},
        {{"waitFor", "handleEncryptedPayload"}, {"count", 2}},
        {{"shown", true}},
    })}});
    launch("com.dovrel.tessaly");
    expectReport("planDone");

    // The page reports what it got by digest; the payload is the one the key file makes of the text.
    const std::string payload = sealPayload(text, session.key());
    const OpenedPayload opened = openPayload(payload, session.key());
    ASSERT_TRUE(opened.decodes && opened.startsWithKey && opened.macMatches && opened.decrypts);
    ASSERT_EQ(opened.plaintext, text);
    const PageReport first = expectReport("handleEncryptedPayload");
    ASSERT_TRUE(first.detail.is_array() && first.detail.size() == 1 && first.detail[0].is_object())
        << session.transcript();
    EXPECT_EQ(first.detail[0].value("sha256", ""), sha256Hex(payload));
    EXPECT_EQ(first.detail[0].value("length", 0u), payload.size());

    // The token the app hands over, with the device identifier, goes back through the same service.
    const PageReport handed = expectReport("triggerEncryption");
    const std::string deviceLine = "debug: requesting token: ";
    const auto asked = session.waitForLine(deviceLine);
    ASSERT_TRUE(asked) << session.transcript();
    // "debug: requesting token: ", the identifier and "jwtToken", separated by blanks.
    std::string device = session.outputLines()[*asked].substr(deviceLine.size());
    device = device.substr(device.find_first_not_of(' '));
    device = device.substr(0, device.rfind(" jwtToken"));
    const std::string request = json{{"device_id", device}, {"token", token}}.dump();
    ASSERT_TRUE(handed.detail.is_array() && handed.detail.size() == 1 && handed.detail[0].is_object())
        << session.transcript();
    EXPECT_EQ(handed.detail[0].value("sha256", ""), sha256Hex(request)) << request;
    const PageReport second = expectReport("handleEncryptedPayload", handed.line);
    ASSERT_TRUE(second.detail.is_array() && second.detail.size() == 1 && second.detail[0].is_object());
    EXPECT_EQ(second.detail[0].value("sha256", ""), sha256Hex(sealPayload(request, session.key())));

    // The page shows a person the token and the payloads by digest alone, in its log and its results.
    const PageReport shown = expectReport("shown");
    ASSERT_TRUE(shown.detail.is_string()) << session.transcript();
    for (const std::string& secret : {token, payload, sealPayload(request, session.key())}) {
        EXPECT_EQ(shown.detail.get<std::string>().find(secret), std::string::npos) << shown.detail.get<std::string>();
    }

    // No secret in anything the app printed: not the token, not a payload, not the key.
    const std::string keyBase64 = sealPayload("", session.key()).substr(0, 40);
    std::vector<std::string> output = session.outputLines();
    output.push_back(session.errorOutput());
    for (const auto& line : output) {
        for (const std::string& secret : {token, payload, sealPayload(request, session.key()), keyBase64}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(PageBridge, ForeignPageCommandsAreRefused) {
    // A page outside the app's resources, reached by following a link from the home page.
    const auto foreign = session.workDirectory() / "foreign.html";
    std::ofstream(foreign) << R"(<!DOCTYPE html><html><body><p>Somebody else's page</p><script>
window.addEventListener('load', () => setTimeout(() => {
  window.webkit.messageHandlers.encryptPayload.postMessage('from a foreign page');
  location.href = 'https://bridge.pravix.invalid/give-token';
}, 100));
</script></body></html>)";
    const std::string foreignURL = "file://" + foreign.string();
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"linkUrl", foreignURL}}}}, {{"click", "openLink"}},
        // The page is being left: a navigation of its own now would stop the foreign page's load.
        {{"wait", 600000}},
    })}});
    launch("com.dovrel.tessaly");

    const auto opened = session.waitForLine("\u2728" + foreignURL);
    ASSERT_TRUE(opened) << session.transcript();
    EXPECT_TRUE(session.waitForLine("allow", *opened, patience));
    EXPECT_TRUE(session.waitForLine("refused page command from a page that is not the app's: " + foreignURL, *opened))
        << session.transcript();
    EXPECT_TRUE(session.waitForLine("refused encryptPayload from a page that is not the app's: " + foreignURL, *opened))
        << session.transcript();
    EXPECT_FALSE(session.sawLine("debug: requesting token"));
    EXPECT_FALSE(session.sawLine("e2e-report/triggerEncryption"));
    EXPECT_FALSE(session.sawLine("e2e-report/handleEncryptedPayload"));
}

}  // namespace
}  // namespace pravix::e2e
