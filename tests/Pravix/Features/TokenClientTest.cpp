/*
 * Tests the token request that ApiClient sends to a local TestServer. Each test routes an answer
 * to ApiClient::tokenPath, sends one JWTTokenRequest through the fixture's request helper, and
 * checks what was sent and the single result that came back. SetUp resets the main queue in
 * virtual clock mode and points the app config's token base URL at the server. TearDown puts back
 * a default config. The helper records every completion, whether it ran on the calling thread, and
 * whether it ran before requestToken returned. A last test checks that TokenResponse's redacted
 * description hides the token.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/TestServer.h"
#include "Pravix/Features/ApiClient.h"
#include "Pravix/Shell/AppConfig.h"
#include "tests/support/ShortDeadlines.h"

namespace {

using platform::dispatch::MainQueue;
using platform::net::RecordedRequest;
using platform::net::TestResponse;
using platform::net::TestServer;
using pravix::ApiClient;
using pravix::ApiResponse;
using pravix::JWTTokenRequest;
using pravix::TokenResponse;

class TokenClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        pravix::AppConfig config;
        // server_ is a fixture member, so it is already built and listening when SetUp runs, and
        // its base URL can be read here.
        config.tokenBaseURL = server_.baseURL();
        pravix::setAppConfig(config);
    }
    // A default config replaces the one pointing at this fixture's server, which is destroyed with
    // the fixture.
    void TearDown() override { pravix::setAppConfig(pravix::AppConfig{}); }

    // calls keeps every completion, so a count other than one shows a missing or repeated
    // callback. onMainThread starts true and is AND-ed on each call. calledInside starts false and
    // is OR-ed.
    struct Outcome {
        std::vector<ApiResponse<TokenResponse>> calls;
        bool onMainThread = true;
        bool calledInside = false;
    };

    // Sends one request and runs the main loop until its completion has run.
    Outcome request(const JWTTokenRequest& body) {
        Outcome outcome;
        // The thread that calls request stands for the main thread, and each completion's thread
        // is compared with it.
        const auto mainThread = std::this_thread::get_id();
        bool returned = false;
        ApiClient::shared().requestToken(body, [&](ApiResponse<TokenResponse> response) {
            // returned is still false only while requestToken itself is running, so a completion
            // invoked synchronously sets calledInside.
            outcome.calledInside = outcome.calledInside || !returned;
            outcome.onMainThread = outcome.onMainThread && std::this_thread::get_id() == mainThread;
            outcome.calls.push_back(std::move(response));
        });
        returned = true;
        // The queue is pumped until a first completion arrives or the limit of 10 passes. drain
        // then runs whatever is left, so a second completion for the same request would also be
        // counted.
        MainQueue::shared().runUntil([&] { return !outcome.calls.empty(); }, 10);
        MainQueue::shared().drain();
        return outcome;
    }

    static JWTTokenRequest launchRequest() {
        JWTTokenRequest body;
        body.ispremium = true;
        body.operation = "login";
        body.username = "ABCD";
        return body;
    }

    TestServer server_;
};

TEST_F(TokenClientTest, PostsTheRequestAsJSON) {
    server_.route(ApiClient::tokenPath, TestResponse::json(200, R"({"status":"ok","token":"t"})"));
    const auto outcome = request(launchRequest());
    ASSERT_EQ(server_.requestCount(), 1u);
    const RecordedRequest sent = server_.requests().front();
    EXPECT_EQ(sent.method, "POST");
    // The query is expected to be empty, so every field travels in the JSON body.
    EXPECT_EQ(sent.path, "/jwtimage/verification2.php");
    EXPECT_EQ(sent.query, "");
    EXPECT_EQ(sent.headers.value("Content-Type"), "application/json");
    // Comparing parsed JSON ignores key order and whitespace in the sent body.
    EXPECT_EQ(nlohmann::json::parse(sent.bodyText()),
              nlohmann::json({{"ispremium", true}, {"operation", "login"}, {"username", "ABCD"}}));

    JWTTokenRequest withoutName = launchRequest();
    withoutName.username.reset();
    // Clearing the recorded requests makes the count below cover only the request without a
    // username.
    server_.clearRequests();
    request(withoutName);
    ASSERT_EQ(server_.requestCount(), 1u);
    const auto body = nlohmann::json::parse(server_.requests().front().bodyText());
    EXPECT_FALSE(body.contains("username"));  // left out, not null
    EXPECT_EQ(body.size(), 2u);
}

TEST_F(TokenClientTest, AnswersBecomeOneResultOnTheMainQueue) {
    struct Case {
        std::string name;
        int status;
        std::string body;
        bool success;
        std::string token;
    };
    // Taken case by case, only a 2xx status with both status and token as strings succeeds. Extra
    // members are ignored, and a 500 with a well-formed body still fails.
    const std::vector<Case> cases = {
        {"both members and more", 200, R"({"status":"anything","token":"abc","extra":[1]})", true, "abc"},
        {"another 2xx", 201, R"({"status":"s","token":"t2"})", true, "t2"},
        {"server error with a token body", 500, R"({"status":"s","token":"t"})", false, ""},
        {"not found", 404, "", false, ""},
        {"only a token", 200, R"({"token":"t"})", false, ""},
        {"status is a number", 200, R"({"status":1,"token":"t"})", false, ""},
        {"token is null", 200, R"({"status":"s","token":null})", false, ""},
        {"empty body", 200, "", false, ""},
        {"not JSON", 200, "<html>", false, ""},
        {"an array", 200, "[]", false, ""},
    };
    for (const auto& c : cases) {
        // Each case replaces the route on the same server and config, then sends a fresh request.
        server_.route(ApiClient::tokenPath, TestResponse::json(c.status, c.body));
        const auto outcome = request(launchRequest());
        ASSERT_EQ(outcome.calls.size(), 1u) << c.name;
        EXPECT_TRUE(outcome.onMainThread) << c.name;
        EXPECT_FALSE(outcome.calledInside) << c.name;
        const auto& result = outcome.calls.front();
        EXPECT_EQ(result.isSuccess(), c.success) << c.name;
        if (result.isSuccess()) {
            EXPECT_EQ(result.value().token, c.token) << c.name;
        } else {
            // Every failure is expected to carry a non-empty description.
            EXPECT_FALSE(result.error().localizedDescription().empty()) << c.name;
        }
    }
}

TEST_F(TokenClientTest, AnAnswerOverTheLimitIsAFailureNamingIt) {
    // The wrapper around the token is 31 characters. For 60 KiB the body is 61440 + 31 = 61471
    // bytes, under 65536. For 64 KiB it is 65536 + 31 = 65567 bytes, over the limit.
    const auto answerWithToken = [](std::size_t tokenBytes) {
        return R"({"status":"success","token":")" + std::string(tokenBytes, 't') + R"("})";
    };
    server_.route(ApiClient::tokenPath, TestResponse::json(200, answerWithToken(60 * 1024)));
    auto fits = request(launchRequest());
    ASSERT_EQ(fits.calls.size(), 1u);
    ASSERT_TRUE(fits.calls.front().isSuccess());
    EXPECT_EQ(fits.calls.front().value().token.size(), 60u * 1024);

    server_.route(ApiClient::tokenPath, TestResponse::json(200, answerWithToken(64 * 1024)));
    auto over = request(launchRequest());
    ASSERT_EQ(over.calls.size(), 1u);
    ASSERT_FALSE(over.calls.front().isSuccess());
    EXPECT_EQ(over.calls.front().error().localizedDescription(), "The answer is larger than the limit of 64 KiB.");
}

// A server that keeps sending a byte now and then holds no request past its deadline.
TEST_F(TokenClientTest, AnAnswerThatNeverEndsIsAFailureAtTheDeadline) {
    // The object lives until the test ends, so it covers the whole request.
    pravix::test::ShortDeadlines deadlines;
    // Only the opening of the JSON body is sent, followed by one 't' every 20 ms, so the string
    // and the object never close.
    server_.drippingRoute(ApiClient::tokenPath, TestResponse::json(200, R"({"status":"success","token":")"),
                          platform::net::Bytes{'t'}, std::chrono::milliseconds(20));
    const auto outcome = request(launchRequest());
    ASSERT_EQ(outcome.calls.size(), 1u);
    ASSERT_FALSE(outcome.calls.front().isSuccess());
    EXPECT_EQ(outcome.calls.front().error().localizedDescription(), "The request timed out.");
    EXPECT_TRUE(outcome.onMainThread);
}

TEST_F(TokenClientTest, TransportFailureIsAFailure) {
    pravix::AppConfig config;
    config.tokenBaseURL = "http://127.0.0.1:1";  // nothing listens on port 1
    pravix::setAppConfig(config);
    // Even with no listener, the result still arrives through the same completion and is counted
    // once.
    const auto outcome = request(launchRequest());
    ASSERT_EQ(outcome.calls.size(), 1u);
    EXPECT_FALSE(outcome.calls.front().isSuccess());
    EXPECT_FALSE(outcome.calls.front().error().localizedDescription().empty());
}

TEST(TokenResponse, RedactedDescriptionHidesTheToken) {
    const TokenResponse reply{"success", "secret-token-value"};
    const std::string text = reply.redactedDescription();
    // The 18 is the length of "secret-token-value". Only the status and the length appear in the
    // text.
    EXPECT_EQ(text, "TokenResponse(status: \"success\", token: <redacted, 18 characters>)");
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace
