// A desktop sign-in against the local provider, followed without a browser or through an opener.
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "tests/support/SignInTestServer.h"

namespace platform::openidconnect {
namespace {

using platform::dispatch::MainQueue;

// Each test starts and ends with the shared main queue reset to a virtual clock, so timeouts pass
// only when a test advances time and no work queued by one test runs in the next. TearDown also
// clears any browser opener a test installed, which would otherwise stay in effect for later
// tests.
class AuthorizationFlowTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::shared().reset(dispatch::ClockMode::Virtual); }
    void TearDown() override {
        AuthorizationBrowser::setOpener(nullptr);
        MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    }

    // Settings for the local test provider, with its own issuer and client id.
    ProviderSettings google() const { return {providers.google.issuer(), providers.google.clientId()}; }

    // Runs a whole sign-in and returns its answer. The callback must not fire inside start; the
    // answer has to come from later main-queue work, which runUntil pumps until the result is set
    // or its limit of 20 passes. Without an answer the test is marked failed and an empty
    // SignInResult is returned, so the caller's assertions still run.
    SignInResult signIn(ProviderSettings settings, std::vector<std::string> scopes = {"email", "profile"}) {
        std::optional<SignInResult> result;
        AuthorizationFlow::start(std::move(settings), std::move(scopes),
                                 [&](SignInResult answer) { result = std::move(answer); });
        EXPECT_FALSE(result) << "answered inside start()";
        EXPECT_TRUE(MainQueue::shared().runUntil([&] { return result.has_value(); }, 20)) << "no answer";
        return result.value_or(SignInResult{});
    }

    pravix::test::SignInTestServer providers;
};

// The user the local provider approves in these tests; its email, name and picture are what the
// claims checks expect back.
const tools::ProviderUser ada{"", "Ada Lovelace", "ada@example.org", "http://127.0.0.1:1/ada.png", ""};

TEST_F(AuthorizationFlowTest, AnApprovedSignInGivesTheVerifiedClaims) {
    // Approval happens without a person, so the sign-in can finish with no opener installed.
    providers.google.approveAutomatically(ada);
    const SignInResult result = signIn(google());
    ASSERT_TRUE(result.claims) << result.error->description;
    // The subject comes from the provider for this user, so it is compared with the provider's own
    // value rather than a literal.
    EXPECT_EQ(result.claims->subject, providers.google.subjectFor(ada));
    EXPECT_EQ(result.claims->email, "ada@example.org");
    EXPECT_EQ(result.claims->name, "Ada Lovelace");
    EXPECT_EQ(result.claims->picture, "http://127.0.0.1:1/ada.png");
    // Exactly one decision means the provider was asked to approve once.
    EXPECT_EQ(providers.google.decisions(), 1u);
}

TEST_F(AuthorizationFlowTest, WhatIsNotAskedForIsNotShared) {
    providers.google.approveAutomatically(ada);
    // With an empty scope list the claims still arrive, but without email or name.
    const SignInResult result = signIn(google(), {});
    ASSERT_TRUE(result.claims) << result.error->description;
    EXPECT_FALSE(result.claims->email);
    EXPECT_FALSE(result.claims->name);
}

// The provider approves, but its answer at `endpoint` never ends.
void endless(pravix::test::SignInTestServer& p, const std::string& endpoint) {
    // The start of a JSON string is sent and the body then keeps growing with the letter a, so
    // only a bound on the streamed size can stop the read.
    p.google.approveAutomatically(ada);
    p.server.endlessRoute(p.google.basePath() + endpoint, platform::net::TestResponse::json(200, "{\"a\": \""),
                          platform::net::Bytes(16 * 1024, 'a'));
}

// The provider approves, and its answer at `endpoint` is the real one with a member nested
// 50,000 deep in front (built as text: the JSON library would recurse), still within the size
// limit.
void nestedTooDeep(pravix::test::SignInTestServer& p, const std::string& endpoint) {
    p.google.approveAutomatically(ada);
    tools::OpenIDProvider& google = p.google;
    // The route forwards the request to the provider's own handler and edits its real answer, so
    // everything else in the exchange stays valid.
    p.server.route(google.basePath() + endpoint, [&google](const platform::net::RecordedRequest& request) {
        auto answer = google.handle({request.method, request.path, request.query, request.bodyText()});
        constexpr std::size_t depth = 50'000;
        std::string body = answer->body;
        // Inserting just after the first brace makes deep the object's first member; with a depth
        // of 2 the inserted text would be "deep":[[]], followed by a comma.
        body.insert(body.find('{') + 1, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        // The key set's members sit inside its "keys" list: nest there as well, in its first key.
        if (const auto key = body.find("[{"); key != std::string::npos) {
            // key + 2 is just past the opening brace of the first object in a list.
            body.insert(key + 2, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        }
        // The real answer's status is kept, so the nesting alone causes the failure.
        return platform::net::TestResponse::json(answer->status, body);
    });
}

// One failing sign-in: prepare sets up the provider, settings picks what the flow starts with, and
// the test expects an error of kind whose description contains says.
struct FailureCase {
    const char* name;
    std::function<void(pravix::test::SignInTestServer&)> prepare;
    std::function<ProviderSettings(pravix::test::SignInTestServer&)> settings;
    SignInError::Kind kind;
    const char* says;
};

// An empty client id and a plain http issuer on another host end as notConfigured, while the
// others fail while talking to the provider. Without automatic approval and with no opener, the
// page waits for a person and the flow fails. Nesting past the limit is reported per endpoint: the
// key set says too deep, the discovery document fails at discovery, and the token answer has no ID
// token.
const FailureCase failures[] = {
    {"CancelledByThePerson", [](auto& p) { p.google.cancelAutomatically(); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::cancelled,
     "cancelled"},
    {"PageWaitsForAPersonButNoBrowserIsUsed", [](auto&) {},
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "asks for a person"},
    {"UnknownClient", [](auto& p) { p.google.approveAutomatically(ada); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), "someone-else"}; }, SignInError::Kind::failed,
     "HTTP 400"},
    {"NoClientId", [](auto&) {}, [](auto& p) { return ProviderSettings{p.google.issuer(), ""}; },
     SignInError::Kind::notConfigured, "client id"},
    {"PlainHttpToAnotherMachine", [](auto&) {},
     [](auto&) { return ProviderSettings{"http://id.example.org", "client"}; }, SignInError::Kind::notConfigured,
     "https"},
    {"DiscoveryOfAnotherIssuer", [](auto& p) { p.google.approveAutomatically(ada); },
     [](auto& p) { return ProviderSettings{p.server.url("/oidc/google/"), p.google.clientId()}; },
     SignInError::Kind::failed, "discovery"},
    {"NobodyAnswers", [](auto&) {}, [](auto&) { return ProviderSettings{"http://127.0.0.1:9", "client"}; },
     SignInError::Kind::failed, "cannot be reached"},
    // Every answer of the provider is bounded while it streams in, not only by the timeout.
    {"EndlessDiscoveryDocument", [](auto& p) { endless(p, "/.well-known/openid-configuration"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "larger than the limit of 256 KiB"},
    {"EndlessTokenAnswer", [](auto& p) { endless(p, "/token"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "larger than the limit of 256 KiB"},
    {"EndlessKeySet", [](auto& p) { endless(p, "/jwks"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "larger than the limit of 256 KiB"},
    // Outside JSON nests at most 512 levels; deeper answers are not used at all.
    {"KeySetNestedTooDeep", [](auto& p) { nestedTooDeep(p, "/jwks"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "too deep"},
    {"DiscoveryDocumentNestedTooDeep", [](auto& p) { nestedTooDeep(p, "/.well-known/openid-configuration"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "discovery"},
    {"TokenAnswerNestedTooDeep", [](auto& p) { nestedTooDeep(p, "/token"); },
     [](auto& p) { return ProviderSettings{p.google.issuer(), p.google.clientId()}; }, SignInError::Kind::failed,
     "no ID token"},
};

// Reuses the fixture's queue reset, opener clearing and signIn helper for each FailureCase.
class AuthorizationFlowFailureTest : public AuthorizationFlowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AuthorizationFlowFailureTest, EndsWithAReadableError) {
    GetParam().prepare(providers);
    const SignInResult result = signIn(GetParam().settings(providers));
    // A failed sign-in must report an error and no claims at the same time.
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.claims);
    EXPECT_EQ(result.error->kind, GetParam().kind);
    // Only a fragment of the description is required, the case's says text.
    EXPECT_NE(result.error->description.find(GetParam().says), std::string::npos) << result.error->description;
}

// Each instance is named after its case's name field, so those names stay letters only.
INSTANTIATE_TEST_SUITE_P(Failures, AuthorizationFlowFailureTest, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// The opener gets the request to show; a redirect with another state is refused and the sign-in
// goes on waiting, then the real page's redirect ends it.
TEST_F(AuthorizationFlowTest, TheBrowserGetsAPkceRequestAndOnlyTheRightStateEndsTheSignIn) {
    std::string shown;
    AuthorizationPage page;
    // The opener records the page and returns a PageCloser built with no arguments; it does not
    // load the URL, so the test drives the page and the redirect itself.
    AuthorizationBrowser::setOpener([&](const AuthorizationPage& opened) -> std::optional<PageCloser> {
        shown = opened.url;
        page = opened;
        return PageCloser();
    });
    providers.google.approveAutomatically(ada);
    std::optional<SignInResult> result;
    AuthorizationFlow::start(google(), {"email"}, [&](SignInResult answer) { result = std::move(answer); });
    // Pumps the queue until the flow has found the provider and opened the page.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !shown.empty(); }, 20));
    // The request must use the authorization code flow with an S256 code challenge, a state and a
    // nonce, a redirect to a loopback address, and the openid scope before the requested email.
    for (const char* part : {"response_type=code", "code_challenge_method=S256", "code_challenge=", "&state=",
                             "&nonce=", "redirect_uri=http%3A%2F%2F127.0.0.1%3A", "scope=openid%20email"}) {
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
    }
    // 13 is the length of redirect_uri=, so start is the first character of its value, which runs
    // to the next & and is then unescaped to the plain loopback URL.
    const auto start = shown.find("redirect_uri=") + 13;
    gchar* decoded = g_uri_unescape_string(shown.substr(start, shown.find('&', start) - start).c_str(), nullptr);
    const std::string redirect = decoded;
    g_free(decoded);

    int forged = 0;
    // A callback with a wrong state: forged becomes the status code, or -1 if the request itself
    // failed, so 0 still means no answer.
    net::HTTPClient::shared().get(redirect + "?code=forged&state=wrong", [&](auto answer) {
        forged = answer.ok() ? answer.value().statusCode : -1;
    });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return forged != 0; }, 20));
    // The listener refuses with 400, and the flow must keep waiting without answering.
    EXPECT_EQ(forged, 400);
    EXPECT_FALSE(result);

    // Requesting the page lets the auto-approving provider redirect to the listener with the
    // matching state, which completes the flow.
    net::HTTPClient::shared().get(shown, [](auto) {});  // the browser follows the real page
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return result.has_value(); }, 20));
    ASSERT_TRUE(result->claims) << result->error->description;
    EXPECT_EQ(result->claims->email, "ada@example.org");
    page.dismissed();  // the page closed once the sign-in is over changes nothing
    EXPECT_TRUE(result->claims);
}

TEST_F(AuthorizationFlowTest, AnOpenerThatCannotShowThePageFailsTheSignIn) {
    // An empty optional means the page could not be shown, so the sign-in ends with an error
    // instead of waiting.
    AuthorizationBrowser::setOpener([](const AuthorizationPage&) { return std::optional<PageCloser>(); });
    const SignInResult result = signIn(google());
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->description.find("no browser"), std::string::npos) << result.error->description;
}

// A page that nobody answers: how many times the sign-in took it away, and its dismissal.
struct UnansweredPage {
    // closed counts calls of the closer given to the sign-in; dismissed keeps the page's dismissal
    // callback so the test can act as the person closing it.
    int closed = 0;
    std::function<void()> dismissed;

    // The opener captures this, so the UnansweredPage must outlive the sign-in; each test keeps it
    // on its stack to the end.
    AuthorizationBrowser::Opener opener() {
        return [this](const AuthorizationPage& page) -> std::optional<PageCloser> {
            dismissed = page.dismissed;
            return PageCloser([this] { ++closed; });
        };
    }
};

TEST_F(AuthorizationFlowTest, ASignInThatGetsNoAnswerInTimeFailsAndTakesItsPageAway) {
    UnansweredPage page;
    AuthorizationBrowser::setOpener(page.opener());
    std::optional<SignInResult> result;
    // The last argument is a timeout of 60; on the virtual clock it passes only when the test
    // advances time.
    AuthorizationFlow::start(google(), {}, [&](SignInResult answer) { result = std::move(answer); }, 60);
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return page.dismissed != nullptr; }, 20));
    EXPECT_FALSE(result);
    EXPECT_EQ(page.closed, 0);
    // Advancing 61, one past the timeout, fires it: the flow answers with an error and closes the
    // page exactly once.
    MainQueue::shared().advance(61);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_NE(result->error->description.find("in time"), std::string::npos);
    EXPECT_EQ(page.closed, 1);
}

TEST_F(AuthorizationFlowTest, APageThePersonClosesCancelsTheSignIn) {
    UnansweredPage page;
    AuthorizationBrowser::setOpener(page.opener());
    std::optional<SignInResult> result;
    int answers = 0;
    AuthorizationFlow::start(google(), {}, [&](SignInResult answer) {
        result = std::move(answer);
        ++answers;
    });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return page.dismissed != nullptr; }, 20));
    // Calling the stored dismissal acts as the person closing the page.
    page.dismissed();
    EXPECT_FALSE(result) << "answered inside the dismissal";
    // The answer comes on a later turn of the queue, within a limit of 1.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return result.has_value(); }, 1));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->kind, SignInError::Kind::cancelled);
    EXPECT_EQ(result->error->description, "The sign-in was cancelled.");
    page.dismissed();  // closed twice: still one answer
    // Advancing 700 lets any pending timer fire; the answer count must still be one.
    MainQueue::shared().advance(700);
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace platform::openidconnect
