// The Apple ID provider's credential state and what the Apple ID credential prints.
#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/TestServer.h"

namespace platform::authenticationservices {
namespace {

using State = ASAuthorizationAppleIDProviderCredentialState;
using net::TestResponse;

// Each test starts on the main queue's virtual clock and leaves the provider unconfigured for the
// next.
class AppleIDProviderTest : public ::testing::Test {
protected:
    void SetUp() override { dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual); }
    void TearDown() override { ASAuthorizationAppleIDProvider::configure({}); }

    struct Answer {
        State state = State::authorized;
        bool error = false;
        bool onMainThread = true;
        std::string message;
    };

    // Asks for one user's state and pumps the main queue until the answer has come back.
    Answer ask(const std::string& user) {
        std::atomic<bool> answered = false;
        Answer answer;
        const auto mainThread = std::this_thread::get_id();
        ASAuthorizationAppleIDProvider().getCredentialState(user, [&](State state, auto error) {
            // The provider's callback runs off the main thread; it notes whether it did, then
            // posts to the main queue, and that post's run ends the wait.
            answer = {state, error.has_value(), std::this_thread::get_id() == mainThread, error ? error->message : ""};
            // As the app does: the hop to the main queue (which also wakes its loop).
            dispatch::MainQueue::shared().async([&answered] { answered = true; });
        });
        // runUntil gives up after its limit of 20, failing the check and returning whatever answer
        // was written by then.
        EXPECT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return answered.load(); }, 20));
        return answer;
    }

    net::TestServer server;
};

TEST_F(AppleIDProviderTest, TheStateEndpointsAnswerArrivesOnTheProvidersOwnQueue) {
    // A state outside the four known ones, an error status and a body that is not JSON all give
    // notFound with an error.
    const struct {
        const char* name;
        TestResponse response;
        State state;
        bool error;
    } cases[] = {
        {"authorized", TestResponse::json(200, R"({"state": "authorized"})"), State::authorized, false},
        {"revoked", TestResponse::json(200, R"({"state": "revoked"})"), State::revoked, false},
        {"transferred", TestResponse::json(200, R"({"state": "transferred"})"), State::transferred, false},
        {"not found", TestResponse::json(200, R"({"state": "notFound"})"), State::notFound, false},
        {"unknown state", TestResponse::json(200, R"({"state": "maybe"})"), State::notFound, true},
        {"server error", TestResponse::text(500, "oops"), State::notFound, true},
        {"not JSON", TestResponse::text(200, "authorized"), State::notFound, true},
    };
    // The middle value is sent as client_id and the state URL is the test server's, as the query
    // check shows.
    ASAuthorizationAppleIDProvider::configure({"", "client", server.url("/state")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/state", c.response);
        // Cleared per case so exactly one request belongs to each ask.
        server.clearRequests();
        const Answer answer = ask("001.abc.002");
        EXPECT_EQ(answer.state, c.state);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_FALSE(answer.onMainThread);
        ASSERT_EQ(server.requestCount(), 1u);
        EXPECT_EQ(server.requests()[0].query, "client_id=client&user_id=001.abc.002");
    }
}

TEST_F(AppleIDProviderTest, WithoutAnEndpointOrWithOneThatIsDownTheStateIsNotFound) {
    // An empty endpoint and two that give no answer all end as notFound with an error.
    for (const std::string url : {"", "http://127.0.0.1:9/state", "http://state.example.org/state"}) {
        SCOPED_TRACE(url);
        ASAuthorizationAppleIDProvider::configure({"", "client", url});
        const Answer answer = ask("001");
        EXPECT_EQ(answer.state, State::notFound);
        EXPECT_TRUE(answer.error);
    }
}

// The answer is read on the main thread: a huge one stops as soon as it passes the limit, and
// one nested beyond the JSON limit of 512 levels is no state.
TEST_F(AppleIDProviderTest, AnAnswerTooLargeOrNestedTooDeepIsNoState) {
    ASAuthorizationAppleIDProvider::configure({"", "client", server.url("/state")});
    // The body opens a JSON string and then sends 16 KiB of padding without end, so only the size
    // limit stops the read.
    server.endlessRoute("/state", TestResponse::json(200, R"({"state": "authorized", "padding": ")"),
                        net::Bytes(16 * 1024, 'p'));
    Answer answer = ask("001");
    EXPECT_EQ(answer.state, State::notFound);
    EXPECT_NE(answer.message.find("larger than the limit of 256 KiB"), std::string::npos) << answer.message;

    // A hundred thousand nested arrays, far past the 512 levels, come before the state key.
    constexpr std::size_t depth = 100'000;
    server.route("/state", TestResponse::json(200, R"({"deep": )" + std::string(depth, '[') + std::string(depth, ']') +
                                                       R"(, "state": "authorized"})"));
    answer = ask("001");
    EXPECT_EQ(answer.state, State::notFound);
    EXPECT_TRUE(answer.error);
}

TEST(PersonNameComponentsTest, PrintsAsTheConsoleLineShowsIt) {
    // An empty optional prints nil; a present one wraps its fields, each followed by a space, and
    // omits absent names, while strings are quoted.
    EXPECT_EQ(optionalDescription(std::optional<PersonNameComponents>()), "nil");
    EXPECT_EQ(optionalDescription(PersonNameComponents{"Ada", "Lovelace"}), "Optional(givenName: Ada familyName: Lovelace )");
    EXPECT_EQ(optionalDescription(PersonNameComponents{std::nullopt, "Lovelace"}), "Optional(familyName: Lovelace )");
    EXPECT_EQ(optionalDescription(PersonNameComponents{}), "Optional()");
    EXPECT_EQ(optionalDescription(std::optional<std::string>("a@b")), "Optional(\"a@b\")");
    EXPECT_EQ(optionalDescription(std::optional<std::string>()), "nil");
}

}  // namespace
}  // namespace platform::authenticationservices
