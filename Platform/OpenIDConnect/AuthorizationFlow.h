#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "Platform/OpenIDConnect/IdTokenClaims.h"
#include "Platform/OpenIDConnect/SignInError.h"

namespace platform::net {
struct HTTPRequest;
struct HTTPResponse;
}  // namespace platform::net

namespace platform::openidconnect {

class LoopbackRedirect;
struct DiscoveryDocument;

// Where a provider is and who the app is to it.
struct ProviderSettings {
    std::string issuer;    // e.g. "https://accounts.example.com"; its discovery document lives below it
    std::string clientId;  // the app's client id at that provider
};

// The outcome of one sign-in: the verified claims, or the error (never both).
struct SignInResult {
    std::optional<IdTokenClaims> claims;
    std::optional<SignInError> error;
};

// One OpenID Connect sign-in as a desktop app does it (RFC 8252): the provider's discovery
// document, an authorization request with PKCE (S256), state and nonce shown in the browser
// (AuthorizationBrowser), the answer on a loopback redirect, the code exchanged at the token
// endpoint, and the ID token verified against the provider's published keys (IdTokenVerifier)
// before any claim is used. Providers must be https, or http on the loopback host.
//
// The flow keeps itself alive until it has answered. The completion runs once, on the main queue,
// never inside start(). A sign-in that gets no answer within `timeoutSeconds` fails; one whose
// page the person closes is cancelled; a page still shown when the sign-in ends another way is
// taken away.
class AuthorizationFlow : public std::enable_shared_from_this<AuthorizationFlow> {
public:
    using Completion = std::function<void(SignInResult)>;

    static std::shared_ptr<AuthorizationFlow> start(ProviderSettings provider, std::vector<std::string> scopes,
                                                    Completion completion, double timeoutSeconds = 600);
    ~AuthorizationFlow();

    // Ends the sign-in as cancelled (if it has not answered yet).
    void cancel();
    bool finished() const { return !completion_; }

    // True for an https URL, or an http URL on 127.0.0.1, [::1] or localhost.
    static bool isAcceptableEndpoint(const std::string& url);

    // The most any one answer of the provider (discovery document, token answer, key set) may
    // carry: each is a few KiB. A longer one fails the sign-in as soon as it passes this.
    static constexpr std::size_t maxAnswerBytes = 256 * 1024;

    AuthorizationFlow(ProviderSettings provider, std::vector<std::string> scopes, Completion completion);

private:
    void begin(double timeoutSeconds);
    // Sends a request to the provider; `then` runs with the answer while the sign-in still waits,
    // and an unreachable provider fails the sign-in.
    void ask(platform::net::HTTPRequest request,
             std::function<void(AuthorizationFlow&, const platform::net::HTTPResponse&)> then);
    void discovered(const DiscoveryDocument& endpoints);
    // The provider's answer on the loopback redirect: its query.
    void answered(std::map<std::string, std::string> answer);
    void redirected(const std::string& code);
    void exchanged(const std::string& idToken);
    void finish(SignInResult result);
    void fail(SignInError::Kind kind, std::string description);

    ProviderSettings provider_;
    std::vector<std::string> scopes_;
    Completion completion_;
    std::string state_;
    std::string nonce_;
    std::string verifier_;
    std::string tokenEndpoint_;
    std::string keysEndpoint_;
    std::shared_ptr<LoopbackRedirect> redirect_;
    PageCloser closePage_;
    bool redirectReached_ = false;
};

}  // namespace platform::openidconnect
