#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _cjose_jwk_int cjose_jwk_t;

namespace tools {

// One HTTP request as the provider reads it (the transport is the caller's: the endpoint stand-in's
// server, or a test server).
struct ProviderRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw, without "?"
    std::string body;
};

struct ProviderResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string location;  // for redirects
};

// The person who approves a sign-in, as typed into the provider's page or given in advance.
struct ProviderUser {
    std::string account;  // who signs in; empty: the e-mail, else the name
    std::string name;     // empty: not shared
    std::string email;    // empty: not shared
    std::string picture;  // URL of the profile image; empty: none
    // What the credential-state endpoint answers for this user: "authorized" (default), "revoked",
    // "notFound" or "transferred".
    std::string credentialState;
};

// Which provider's habits the tokens follow: an Apple-style provider puts the name into
// "given_name"/"family_name" for the "name" scope and sends "email_verified" as text; a
// Google-style provider sends "name", "picture" and the name parts for the "profile" scope.
enum class ProviderStyle { apple, google };

// A local OpenID Connect provider for desktop sign-ins: discovery, keys (JWKS), an authorization
// endpoint (a page where the person types a name and an e-mail, picks an image and approves or
// cancels), a token endpoint that exchanges a code (PKCE S256 checked) for an RS256-signed ID
// token, and a credential-state endpoint. Redirects go only to loopback URIs (RFC 8252). Told in
// advance, it approves as a given user or cancels at once, without the page (headless runs, tests).
//
// Paths below the issuer's path: /.well-known/openid-configuration, /authorize, /token, /jwks,
// /credential-state. Safe to call from any thread.
class OpenIDProvider {
public:
    OpenIDProvider(ProviderStyle style, std::string issuer, std::string clientId);
    // Signs with the key of `keyOwner` (tests: one key made instead of two).
    OpenIDProvider(ProviderStyle style, std::string issuer, std::string clientId, const OpenIDProvider& keyOwner);
    ~OpenIDProvider();
    OpenIDProvider(const OpenIDProvider&) = delete;
    OpenIDProvider& operator=(const OpenIDProvider&) = delete;

    const std::string& issuer() const { return issuer_; }
    const std::string& clientId() const { return clientId_; }
    // The issuer's path ("/oidc/apple"), under which handle() answers.
    std::string basePath() const;

    // Every following authorization is approved by `user` (or cancelled) without showing the page,
    // until showPage() is called.
    void approveAutomatically(ProviderUser user);
    void cancelAutomatically();
    void showPage();
    // Image URLs the page offers to pick from.
    void setPictureChoices(std::vector<std::string> pictures);

    // The answer, or nothing when the path is not one of this provider's.
    std::optional<ProviderResponse> handle(const ProviderRequest& request);

    // For tests of token checking: `claimsJson` signed with this provider's key; `kid` overrides
    // the key id in the header.
    std::string sign(const std::string& claimsJson, const std::optional<std::string>& kid = std::nullopt) const;
    std::string keySetJson() const;
    const std::string& keyId() const { return keyId_; }
    // The stable user id this provider gives `user`: the same for an account on every host and port.
    std::string subjectFor(const ProviderUser& user) const;
    // The path part of an issuer URL ("/" when it has none).
    static std::string issuerPath(const std::string& issuer);
    // Each authorization the provider has decided, approved or not (tests).
    std::size_t decisions() const;

private:
    struct Grant {
        std::string clientId;
        std::string redirectURI;
        std::string challenge;
        std::string nonce;
        std::string scope;
        ProviderUser user;
        std::chrono::steady_clock::time_point expires;
    };

    ProviderResponse discovery() const;
    ProviderResponse authorize(const std::map<std::string, std::string>& parameters, bool submitted);
    ProviderResponse token(const std::map<std::string, std::string>& form);
    ProviderResponse credentialState(const std::map<std::string, std::string>& query) const;
    ProviderResponse page(const std::map<std::string, std::string>& parameters) const;
    std::string idToken(const Grant& grant) const;

    enum class Mode { page, approve, cancel };

    ProviderStyle style_;
    std::string issuer_;
    std::string clientId_;
    cjose_jwk_t* key_ = nullptr;
    std::string keyId_;
    mutable std::mutex mutex_;
    Mode mode_ = Mode::page;
    ProviderUser scriptedUser_;
    std::vector<std::string> pictures_;
    std::map<std::string, Grant> grants_;                // by code, each used once
    std::map<std::string, std::string> states_;          // subject -> credential state
    std::size_t decisions_ = 0;
};

}  // namespace tools
