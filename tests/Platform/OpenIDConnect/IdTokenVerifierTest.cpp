// An ID token is taken only when its signature, issuer, audience, times and nonce all hold.
#include "Platform/OpenIDConnect/IdTokenVerifier.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include <glib.h>

#include "tools/OpenIDProvider.h"

namespace platform::openidconnect {
namespace {

using Json = nlohmann::json;

// Fixed clock in seconds handed to every verify call, so the times in goodClaims sit at set
// distances from it: issued 10 seconds before, expiring 600 seconds after.
constexpr std::int64_t now = 1'750'000'000;
// The expected issuer and audience go into the tokens, the provider and the verify options alike,
// so changing one of these strings in only one place turns the good cases into refusals.
const std::string issuer = "https://id.example.org";
const std::string client = "pravix-client";

// One function-local provider serves every test, so the tokens it signs and the key set it
// publishes share one key. A second instance carries a key of its own, which the signature cases
// use on purpose.
tools::OpenIDProvider& provider() {
    static tools::OpenIDProvider instance(tools::ProviderStyle::google, issuer, client);
    return instance;
}

// Claims that pass every check under the options the tests use: the nonce "n-1" matches, and both
// times sit inside the window around now. Each case below starts from these and changes one thing.
Json goodClaims() {
    return {{"iss", issuer}, {"aud", client}, {"sub", "1234"}, {"iat", now - 10}, {"exp", now + 600},
            {"nonce", "n-1"}, {"email", "ada@example.org"}, {"name", "Ada Lovelace"}};
}

// Encodes text as unpadded base64url, the form a token's segments take. GLib writes standard
// Base64, then trailing '=' are dropped and '+' and '/' become '-' and '_'; for example, a
// two-byte input ends in one '=', which is removed.
std::string base64url(const std::string& text) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size());
    std::string out = encoded;
    // g_base64_encode returns newly allocated memory, released here once it has been copied into
    // out.
    g_free(encoded);
    while (!out.empty() && out.back() == '=') {
        out.pop_back();
    }
    for (char& c : out) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return out;
}

// A signed token whose payload is swapped afterwards: the signature no longer covers it.
std::string tampered() {
    const std::string token = provider().sign(goodClaims().dump());
    Json changed = goodClaims();
    changed["sub"] = "someone-else";
    // first ends the header; second starts the signature segment.
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    // Keeps the header with its dot and the signature with its leading dot, swapping only the
    // payload. The token stays well formed, so only the signature check can refuse it.
    return token.substr(0, first + 1) + base64url(changed.dump()) + token.substr(second);
}

// Builds a token declaring any header algorithm, carrying the good claims and an empty signature
// segment, so the text ends in a dot; callers append a signature when they want one.
std::string unsigned_(const char* algorithm) {
    return base64url(Json{{"alg", algorithm}, {"typ", "JWT"}}.dump()) + "." + base64url(goodClaims().dump()) + ".";
}

// Signs goodClaims after one change, for cases that differ from the good token in a single claim.
std::string with(const std::function<void(Json&)>& change) {
    Json claims = goodClaims();
    change(claims);
    return provider().sign(claims.dump());
}

// One verify scenario: a token maker, whether the token must pass, and for refusals a piece of
// text the refusal message has to contain.
struct Case {
    const char* name;
    // Called inside the test, so the token is signed when the test runs rather than during static
    // initialisation.
    std::function<std::string()> token;
    bool accepted;
    const char* why;  // part of the refusal
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each name becomes part of a test name, so names must be unique and use only letters, digits and
// underscores. The two expiry rows bound the clock slack: 30 seconds past expiry passes, 120 does
// not.
const Case cases[] = {
    {"Good", [] { return provider().sign(goodClaims().dump()); }, true, ""},
    {"AudienceListNamingUsAsAuthorized",
     [] { return with([](Json& c) { c["aud"] = {client, "other"}, c["azp"] = client; }); }, true, ""},
    {"SlightlyLateWithinLeeway", [] { return with([](Json& c) { c["exp"] = now - 30; }); }, true, ""},
    {"BadSignature", tampered, false, "signature"},
    {"SignedByAnotherKeyUnderTheSameKeyId",
     [] {
         // A fresh provider with a key of its own signs under the shared provider's key id, so the
         // lookup finds a key, but that key does not match the signature.
         tools::OpenIDProvider other(tools::ProviderStyle::google, issuer, client);
         return other.sign(goodClaims().dump(), provider().keyId());
     },
     false, "signature"},
    {"KeyIdNotInTheKeySet", [] { return provider().sign(goodClaims().dump(), "unknown-key"); }, false, "no key"},
    {"AnotherIssuer", [] { return with([](Json& c) { c["iss"] = "https://evil.example.org"; }); }, false, "issued by"},
    {"AnotherAudience", [] { return with([](Json& c) { c["aud"] = "another-client"; }); }, false, "another client"},
    {"AudienceListWithAnotherAuthorizedParty",
     [] { return with([](Json& c) { c["aud"] = {client, "other"}, c["azp"] = "other"; }); }, false, "audiences"},
    {"AudienceListWithoutAuthorizedParty", [] { return with([](Json& c) { c["aud"] = {client, "other"}; }); }, false,
     "audiences"},
    {"OwnAudienceWithOurselvesAsAuthorized", [] { return with([](Json& c) { c["azp"] = client; }); }, true, ""},
    {"OwnAudienceWithAnotherAuthorizedParty", [] { return with([](Json& c) { c["azp"] = "other"; }); }, false,
     "another party"},
    {"OwnAudienceInAListWithAnotherAuthorizedParty",
     [] { return with([](Json& c) { c["aud"] = Json::array({client}), c["azp"] = "other"; }); }, false, "another party"},
    {"AuthorizedPartyThatIsNoText", [] { return with([](Json& c) { c["azp"] = 7; }); }, false, "another party"},
    {"Expired", [] { return with([](Json& c) { c["exp"] = now - 120; }); }, false, "expired"},
    {"NoExpiry", [] { return with([](Json& c) { c.erase("exp"); }); }, false, "expiry"},
    {"IssuedInTheFuture", [] { return with([](Json& c) { c["iat"] = now + 3600; }); }, false, "issue time"},
    {"WrongNonce", [] { return with([](Json& c) { c["nonce"] = "n-2"; }); }, false, "nonce"},
    {"NoNonce", [] { return with([](Json& c) { c.erase("nonce"); }); }, false, "nonce"},
    {"NoSubject", [] { return with([](Json& c) { c.erase("sub"); }); }, false, "no user"},
    {"AlgorithmNone", [] { return unsigned_("none"); }, false, "algorithm"},
    {"SharedKeyAlgorithm", [] { return unsigned_("HS256") + "c2lnbmF0dXJl"; }, false, "algorithm"},
    {"NotAToken", [] { return std::string("not-a-token"); }, false, "not a signed token"},
};

class IdTokenVerifierTest : public ::testing::TestWithParam<Case> {};

TEST_P(IdTokenVerifierTest, ChecksEverythingBeforeUsingAClaim) {
    const Case& c = GetParam();
    // The options (issuer, client, nonce "n-1", now) match goodClaims, so each case's single
    // change is the only thing that differs.
    auto result = IdTokenVerifier::verify(c.token(), provider().keySetJson(), {issuer, client, "n-1", now});
    if (c.accepted) {
        // On failure, the refusal text is printed to show why a good token was turned down.
        ASSERT_TRUE(std::holds_alternative<IdTokenClaims>(result)) << std::get<std::string>(result);
        const auto& claims = std::get<IdTokenClaims>(result);
        EXPECT_EQ(claims.subject, "1234");
        EXPECT_EQ(claims.email, "ada@example.org");
        EXPECT_EQ(claims.name, "Ada Lovelace");
        // goodClaims carries no picture claim, so none may appear.
        EXPECT_FALSE(claims.picture);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << "accepted";
        // Matching a substring ties each refusal to its cause without pinning the whole wording.
        EXPECT_NE(std::get<std::string>(result).find(c.why), std::string::npos) << std::get<std::string>(result);
    }
}

// Names each generated test after its Case::name.
INSTANTIATE_TEST_SUITE_P(Tokens, IdTokenVerifierTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The e-mail names the user's profile document, so only an address the provider has not
// disowned is taken: a flag of false (a boolean, or the text some providers send) drops it.
struct EmailCase {
    const char* name;
    std::optional<Json> verified;  // the "email_verified" claim, absent when none
    bool emailTaken;
};

void PrintTo(const EmailCase& c, std::ostream* out) { *out << c.name; }

class IdTokenEmailTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(IdTokenEmailTest, AnAddressTheProviderHasNotVerifiedIsNotTaken) {
    const EmailCase& c = GetParam();
    const std::string token = with([&](Json& claims) {
        // Leaves the claim out when no flag is scripted, which the NoFlag row relies on.
        if (c.verified) claims["email_verified"] = *c.verified;
    });
    auto result = IdTokenVerifier::verify(token, provider().keySetJson(), {issuer, client, "n-1", now});
    // Every row is a valid sign-in; only whether the email survives differs.
    ASSERT_TRUE(std::holds_alternative<IdTokenClaims>(result)) << std::get<std::string>(result);
    const auto& claims = std::get<IdTokenClaims>(result);
    EXPECT_EQ(claims.email.has_value(), c.emailTaken);
    EXPECT_EQ(claims.subject, "1234") << "the sign-in itself still holds";
}

const EmailCase emailCases[] = {
    {"NoFlag", std::nullopt, true},
    {"VerifiedTrue", Json(true), true},
    {"VerifiedText", Json("true"), true},
    {"UnverifiedFalse", Json(false), false},
    {"UnverifiedText", Json("false"), false},
};

INSTANTIATE_TEST_SUITE_P(Emails, IdTokenEmailTest, ::testing::ValuesIn(emailCases),
                         [](const ::testing::TestParamInfo<EmailCase>& param) { return std::string(param.param.name); });

TEST(IdTokenVerifierKeySetTest, AKeySetThatIsNotOneRefusesEveryToken) {
    const std::string token = provider().sign(goodClaims().dump());
    // Four key sets that cannot verify the token: empty text, a list instead of an object, keys as
    // an object rather than a list, and a set holding only a symmetric ("oct") key.
    for (const char* keys : {"", "[]", R"({"keys": {}})", R"({"keys": [{"kty": "oct", "k": "c2VjcmV0"}]})"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(IdTokenVerifier::verify(token, keys, {issuer, client, "n-1", now})))
            << keys;
    }
}

// The last character of a Base64 text may carry bits that decode to nothing; a token spelled
// otherwise than the provider signed it is not the provider's token, even when its bytes are.
TEST(IdTokenVerifierSpellingTest, AnyOtherSpellingOfAGoodTokenIsRefused) {
    // Checked first, so any refusal below comes from the changed character alone.
    const std::string token = provider().sign(goodClaims().dump());
    ASSERT_TRUE(std::holds_alternative<IdTokenClaims>(IdTokenVerifier::verify(token, provider().keySetJson(),
                                                                              {issuer, client, "n-1", now})));
    // The 64 characters of the base64url alphabet.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    int others = 0;
    for (std::size_t at = 0; at < token.size(); ++at) {
        // Skips dots and any character followed by another in the same segment. Only the last
        // character before each dot and the token's final character are tried.
        if (token[at] == '.' || (at + 1 < token.size() && token[at + 1] != '.' && at + 1 != token.size())) {
            continue;  // the last character of each segment is where unused bits live
        }
        for (char replacement : alphabet) {
            // Replacing a character with itself would give back the good token.
            if (replacement == token[at]) continue;
            std::string changed = token;
            changed[at] = replacement;
            ++others;
            EXPECT_TRUE(std::holds_alternative<std::string>(
                IdTokenVerifier::verify(changed, provider().keySetJson(), {issuer, client, "n-1", now})))
                << "accepted with character " << at << " as " << replacement;
        }
    }
    // The three segments each offer one final character, each tried with the 63 other alphabet
    // characters: 3 × 63 = 189 variants.
    EXPECT_EQ(others, 3 * 63);
}

// Outside JSON nests at most 512 levels: the key chosen is printed again for the JOSE library and
// would overflow the stack at 100,000 levels. Built as text, since the JSON library would recurse.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Adds a "deep" member holding memberValue to the first key of the provider's set, inserted just
// after the "[{" that opens the key list. This relies on keySetJson writing the list's first
// object directly after its bracket.
std::string keySetWithMember(const std::string& memberValue) {
    std::string keys = provider().keySetJson();
    const auto key = keys.find("[{");
    return keys.insert(key + 2, "\"deep\":" + memberValue + ",");
}

TEST(IdTokenVerifierKeySetTest, AKeySetNestedBeyondTheLimitIsRefusedAndOneWithinItServes) {
    const std::string token = provider().sign(goodClaims().dump());
    // At 100,000 levels the set must be refused by a depth check, with a message saying so.
    auto deep = IdTokenVerifier::verify(token, keySetWithMember(nested(100'000)), {issuer, client, "n-1", now});
    ASSERT_TRUE(std::holds_alternative<std::string>(deep));
    EXPECT_NE(std::get<std::string>(deep).find("too deep"), std::string::npos) << std::get<std::string>(deep);

    // The key sits three levels down (set, list, key), so 509 levels more reach the limit exactly.
    auto within = IdTokenVerifier::verify(token, keySetWithMember(nested(509)), {issuer, client, "n-1", now});
    EXPECT_TRUE(std::holds_alternative<IdTokenClaims>(within)) << std::get<std::string>(within);
    // One level past the limit.
    auto beyond = IdTokenVerifier::verify(token, keySetWithMember(nested(510)), {issuer, client, "n-1", now});
    EXPECT_TRUE(std::holds_alternative<std::string>(beyond));
}

TEST(IdTokenVerifierKeySetTest, ClaimsNestedBeyondTheLimitAreRefused) {
    const std::string claims = goodClaims().dump();
    // substr(1) drops the opening brace of the dumped claims, giving {"deep":[[…]],"iss":…}: the
    // good claims plus one deeply nested member.
    const std::string deep = "{\"deep\":" + nested(100'000) + "," + claims.substr(1);
    auto result = IdTokenVerifier::verify(provider().sign(deep), provider().keySetJson(), {issuer, client, "n-1", now});
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << "accepted";
    // An over-deep payload is refused as unreadable claims, not with the key-set depth message.
    EXPECT_NE(std::get<std::string>(result).find("not a JSON object"), std::string::npos) << std::get<std::string>(result);
}

}  // namespace
}  // namespace platform::openidconnect
