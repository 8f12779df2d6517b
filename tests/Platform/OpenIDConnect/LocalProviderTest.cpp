// The local provider's token endpoint: a code is good once, for its own client, redirect and
// PKCE verifier only.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/OpenIDConnect/Pkce.h"
#include "tools/OpenIDProvider.h"

namespace tools {
namespace {

// The loopback redirect that authorize registers; exchange sends it again unless a case overrides
// it.
const std::string redirect = "http://127.0.0.1:5555/callback";

struct Exchange {
    std::string code;
    std::string verifier;
};

// Runs the authorize step with a fresh PKCE pair and returns the issued code with its verifier.
// The provider must already approve automatically, so the answer is a 302 whose Location carries
// the code: from "…/callback?code=XYZ&state=s" the text between "code=" and the next '&' gives
// XYZ.
Exchange authorize(OpenIDProvider& provider) {
    const auto pkce = *platform::openidconnect::Pkce::make();
    const std::string query = platform::openidconnect::formEncoded(
        {{"response_type", "code"}, {"client_id", provider.clientId()}, {"redirect_uri", redirect},
         {"scope", "openid email"}, {"state", "s"}, {"nonce", "n"}, {"code_challenge", pkce.challenge},
         {"code_challenge_method", "S256"}});
    const auto answer = provider.handle({"GET", provider.basePath() + "/authorize", query, ""});
    EXPECT_EQ(answer->status, 302);
    const auto at = answer->location.find("code=");
    return {answer->location.substr(at + 5, answer->location.find('&', at) - at - 5), pkce.verifier};
}

// Posts an authorization-code grant to the token endpoint and returns only the HTTP status.
// redirectURI defaults to the one authorize used.
int exchange(OpenIDProvider& provider, const std::string& code, const std::string& verifier,
             const std::string& client, const std::string& redirectURI = redirect) {
    const std::string body = platform::openidconnect::formEncoded({{"grant_type", "authorization_code"},
                                                                    {"code", code},
                                                                    {"redirect_uri", redirectURI},
                                                                    {"client_id", client},
                                                                    {"code_verifier", verifier}});
    return provider.handle({"POST", provider.basePath() + "/token", "", body})->status;
}

TEST(LocalProviderTest, ACodeIsExchangedOnceAndOnlyWithItsVerifierClientAndRedirect) {
    OpenIDProvider provider(ProviderStyle::google, "http://127.0.0.1:5555/oidc/google", "client");
    // Without automatic approval, authorize would not redirect with a code.
    provider.approveAutomatically({"", "Ada", "ada@example.org", "", ""});

    Exchange good = authorize(provider);
    EXPECT_EQ(exchange(provider, good.code, good.verifier, "client"), 200);
    // The same code a second time is refused, even with every other value right.
    EXPECT_EQ(exchange(provider, good.code, good.verifier, "client"), 400) << "a code was used twice";

    const struct {
        const char* name;
        std::function<int(const Exchange&)> attempt;
    } refused[] = {
        {"another verifier", [&](const Exchange& e) { return exchange(provider, e.code, e.verifier + "x", "client"); }},
        {"another client", [&](const Exchange& e) { return exchange(provider, e.code, e.verifier, "other"); }},
        {"another redirect",
         [&](const Exchange& e) { return exchange(provider, e.code, e.verifier, "client", redirect + "2"); }},
    };
    // Each attempt gets its own code, and then the correct exchange is tried on that code. A
    // refused exchange must use up the code too, so a wrong guess cannot be followed by a retry.
    for (const auto& attempt : refused) {
        SCOPED_TRACE(attempt.name);
        const Exchange e = authorize(provider);
        EXPECT_EQ(attempt.attempt(e), 400);
        EXPECT_EQ(exchange(provider, e.code, e.verifier, "client"), 400) << "a refused code stayed usable";
    }
}

// One account is one user on every port the stand-in happens to serve from; providers and
// accounts still tell users apart.
TEST(LocalProviderTest, AnAccountKeepsItsUserIdOnEveryPort) {
    const ProviderUser ada{"", "Ada", "ada@example.org", "", ""};
    const ProviderUser grace{"", "Grace", "grace@example.org", "", ""};
    for (const ProviderStyle style : {ProviderStyle::google, ProviderStyle::apple}) {
        const std::string path = style == ProviderStyle::google ? "/oidc/google" : "/oidc/apple";
        OpenIDProvider first(style, "http://127.0.0.1:47311" + path, "client");
        // Built from first, so a provider on another port gives the same account the same subject,
        // while two accounts still get different ones.
        OpenIDProvider second(style, "http://127.0.0.1:52000" + path, "client", first);
        EXPECT_EQ(first.subjectFor(ada), second.subjectFor(ada)) << path;
        EXPECT_NE(first.subjectFor(ada), first.subjectFor(grace)) << path;
    }
    OpenIDProvider google(ProviderStyle::google, "http://127.0.0.1:47311/oidc/google", "client");
    // Same port but another path makes another provider, so the same account must get a different
    // subject.
    OpenIDProvider other(ProviderStyle::google, "http://127.0.0.1:47311/oidc/other", "client", google);
    EXPECT_NE(google.subjectFor(ada), other.subjectFor(ada)) << "another provider, another id";
}

TEST(LocalProviderTest, RedirectsGoOnlyToLoopbackAddresses) {
    OpenIDProvider provider(ProviderStyle::apple, "http://127.0.0.1:5555/oidc/apple", "client");
    provider.approveAutomatically({"", "Ada", "ada@example.org", "", ""});
    const std::string query = platform::openidconnect::formEncoded(
        {{"response_type", "code"}, {"client_id", "client"}, {"redirect_uri", "https://evil.example.org/cb"},
         {"scope", "openid"}, {"state", "s"}, {"code_challenge", "c"}, {"code_challenge_method", "S256"}});
    // A redirect that is not a loopback address gets 400 and no Location, so no code is sent
    // anywhere.
    const auto answer = provider.handle({"GET", provider.basePath() + "/authorize", query, ""});
    EXPECT_EQ(answer->status, 400);
    EXPECT_TRUE(answer->location.empty());
}

}  // namespace
}  // namespace tools
