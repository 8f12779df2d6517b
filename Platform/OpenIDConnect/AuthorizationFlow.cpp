/*
 * Runs one OpenID Connect sign-in as a chain of steps, each started from the previous step's
 * answer. begin checks the settings, makes the PKCE verifier, state and nonce, arms the timeout
 * and fetches the discovery document; discovered opens the loopback redirect and shows the
 * authorization page; answered and redirected turn the redirect's query into a token request;
 * exchanged fetches the key set and verifies the ID token. Every step that cannot go on calls
 * fail, and every end goes through finish, which acts at most once. Callbacks from the network,
 * the timer, the browser and the redirect hold the flow weakly, while running() holds it strongly
 * until finish.
 */
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <regex>
#include <set>
#include <string_view>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "Platform/OpenIDConnect/DiscoveryDocument.h"
#include "Platform/OpenIDConnect/IdTokenVerifier.h"
#include "Platform/OpenIDConnect/LoopbackRedirect.h"
#include "Platform/OpenIDConnect/Pkce.h"

namespace platform::openidconnect {

namespace {

using platform::dispatch::MainQueue;
using platform::net::HTTPClient;
using platform::net::HTTPRequest;
using platform::net::HTTPResponse;
using platform::net::HTTPResult;
using Json = nlohmann::json;

// Applied by ask to every request sent to the provider, on top of the timeout for the whole
// sign-in that begin arms.
constexpr std::chrono::seconds requestTimeout{30};
// The loopback server keeps answering this long after the sign-in ended, so that the browser gets
// its "you can close this window" page in full.
constexpr double redirectGraceSeconds = 5;

// The sign-ins under way; each leaves when it has answered. Their callbacks hold them weakly.
std::set<std::shared_ptr<AuthorizationFlow>>& running() {
    // A function-local static, so the set exists from first use. start inserts and finish erases,
    // and in between this strong reference keeps the flow alive even when the caller drops the
    // pointer that start returned.
    static std::set<std::shared_ptr<AuthorizationFlow>> flows;
    return flows;
}

// The answer's JSON, or a discarded value when it is none (too deep included).
Json bodyJson(const HTTPResponse& response) {
    HTTPResult<Json> parsed = response.json();
    return parsed.ok() ? std::move(parsed).value() : Json(Json::value_t::discarded);
}

// Builds the text for a refused token request: the status code, then the OAuth "error" and
// "error_description" when the body is a JSON object holding them as strings. For example, a 400
// with {"error":"invalid_grant","error_description":"expired"} gives "HTTP 400, invalid_grant:
// expired".
std::string providerError(const HTTPResponse& response) {
    const Json body = bodyJson(response);
    std::string text = "HTTP " + std::to_string(response.statusCode);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        text += ", " + body["error"].get<std::string>();
        if (body.contains("error_description") && body["error_description"].is_string()) {
            text += ": " + body["error_description"].get<std::string>();
        }
    }
    return text;
}

}  // namespace

AuthorizationFlow::AuthorizationFlow(ProviderSettings provider, std::vector<std::string> scopes, Completion completion)
    : provider_(std::move(provider)), scopes_(std::move(scopes)), completion_(std::move(completion)) {}

AuthorizationFlow::~AuthorizationFlow() = default;

bool AuthorizationFlow::isAcceptableEndpoint(const std::string& url) {
    static const std::regex secure(R"(^https://[^/?#\s]+(/\S*)?$)", std::regex::icase);
    static const std::regex loopback(R"(^http://(127\.0\.0\.1|\[::1\]|localhost)(:[0-9]{1,5})?(/\S*)?$)",
                                     std::regex::icase);
    return std::regex_match(url, secure) || std::regex_match(url, loopback);
}

std::shared_ptr<AuthorizationFlow> AuthorizationFlow::start(ProviderSettings provider, std::vector<std::string> scopes,
                                                            Completion completion, double timeoutSeconds) {
    // The flow joins running() before begin because begin may already finish (bad settings, no
    // random source), and finish erases it from that set; the completion still runs later, from
    // the main queue.
    auto flow = std::make_shared<AuthorizationFlow>(std::move(provider), std::move(scopes), std::move(completion));
    running().insert(flow);
    flow->begin(timeoutSeconds);
    return flow;
}

void AuthorizationFlow::ask(HTTPRequest request, std::function<void(AuthorizationFlow&, const HTTPResponse&)> then) {
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxAnswerBytes;
    // The callback holds the flow weakly and drops a late answer when the flow is gone or has
    // finished, for example when the timeout fired while the request was in flight. A transport
    // error, including an answer longer than maxAnswerBytes, fails the sign-in instead of reaching
    // `then`.
    HTTPClient::shared().send(std::move(request), [weak = weak_from_this(), then = std::move(then)](
                                                      HTTPResult<HTTPResponse> result) {
        auto self = weak.lock();
        if (!self || self->finished()) {
            return;
        }
        if (!result.ok()) {
            const bool tooLarge = result.error().kind == platform::net::HTTPError::Kind::tooLarge;
            self->fail(SignInError::Kind::failed, std::string("The sign-in failed: ") +
                                                      (tooLarge ? "the provider's answer is too large ("
                                                                : "the provider cannot be reached (") +
                                                      result.error().description + ").");
            return;
        }
        then(*self, result.value());
    });
}

void AuthorizationFlow::cancel() { fail(SignInError::Kind::cancelled, "The sign-in was cancelled."); }

void AuthorizationFlow::begin(double timeoutSeconds) {
    // The settings are checked before anything is sent, so a missing or plain-http issuer never
    // causes a request.
    if (provider_.issuer.empty() || provider_.clientId.empty()) {
        fail(SignInError::Kind::notConfigured,
             "the configuration names no provider or no client id");
        return;
    }
    if (!isAcceptableEndpoint(provider_.issuer)) {
        fail(SignInError::Kind::notConfigured,
             "the provider's address must be https, or http on this machine");
        return;
    }
    // All three come from the system's random source. The verifier is kept for the token request,
    // state is handed to the loopback redirect, and the nonce must come back in the ID token.
    auto pkce = Pkce::make();
    auto state = randomURLSafeText(24);
    auto nonce = randomURLSafeText(24);
    if (!pkce || !state || !nonce) {
        fail(SignInError::Kind::failed, "The sign-in failed: the system's random source is not available.");
        return;
    }
    verifier_ = pkce->verifier;
    state_ = *state;
    nonce_ = *nonce;
    std::weak_ptr<AuthorizationFlow> weak = weak_from_this();
    // The timeout is armed before the first request, so it covers discovery, the browser and both
    // later requests together. If the flow has already finished by then, fail finds it finished
    // and does nothing.
    MainQueue::shared().asyncAfter(timeoutSeconds, [weak] {
        if (auto self = weak.lock()) {
            self->fail(SignInError::Kind::failed, "The sign-in failed: no answer came from the browser in time.");
        }
    });

    std::string discovery = provider_.issuer;
    if (!discovery.empty() && discovery.back() == '/') {
        discovery.pop_back();
    }
    ask(HTTPRequest::get(discovery + "/.well-known/openid-configuration"),
        [](AuthorizationFlow& self, const HTTPResponse& response) {
            // Any status but 200, or a document that parse refuses, ends the sign-in here.
            const std::optional<DiscoveryDocument> endpoints =
                response.statusCode == 200
                    ? DiscoveryDocument::parse(std::string_view(reinterpret_cast<const char*>(response.body.data()),
                                                                response.body.size()),
                                               self.provider_.issuer)
                    : std::nullopt;
            if (!endpoints) {
                self.fail(SignInError::Kind::failed,
                          "The sign-in failed: the provider's discovery document is not usable for this issuer.");
                return;
            }
            self.discovered(*endpoints);
        });
}

void AuthorizationFlow::discovered(const DiscoveryDocument& endpoints) {
    tokenEndpoint_ = endpoints.token;
    keysEndpoint_ = endpoints.keys;
    std::weak_ptr<AuthorizationFlow> weak = weak_from_this();
    // The redirect's callback sets redirectReached_ before it handles the query, so the browser
    // callbacks below and finish can tell that the page has come back.
    redirect_ = std::make_shared<LoopbackRedirect>(state_, [weak](LoopbackRedirect::Parameters answer) {
        if (auto self = weak.lock(); self && !self->finished()) {
            self->redirectReached_ = true;
            self->answered(answer);
        }
    });
    // A loopback server that could not be set up fails the sign-in with its own problem text.
    if (!redirect_->ok()) {
        fail(SignInError::Kind::failed, "The sign-in failed: " + redirect_->problem() + ".");
        return;
    }
    // The scope always starts with openid; for example, scopes {"email", "profile"} give "openid
    // email profile".
    std::string scope = "openid";
    for (const auto& item : scopes_) {
        scope += " " + item;
    }
    const std::string url = endpoints.authorization +
                            (endpoints.authorization.find('?') == std::string::npos ? "?" : "&") +
                            formEncoded({{"response_type", "code"},
                                         {"client_id", provider_.clientId},
                                         {"redirect_uri", redirect_->redirectURI()},
                                         {"scope", scope},
                                         {"state", state_},
                                         {"nonce", nonce_},
                                         {"code_challenge", Pkce::challengeFor(verifier_)},
                                         {"code_challenge_method", "S256"}});
    // Yields the flow only while it still waits for the browser, so a dismissal or a followed URL
    // that arrives after the redirect, or after the flow has finished, is ignored.
    const auto waiting = [weak] {
        auto self = weak.lock();
        return self && !self->finished() && !self->redirectReached_ ? self : nullptr;
    };
    auto shown = AuthorizationBrowser::open(
        {url,
         [waiting] {
             if (auto self = waiting()) {
                 self->cancel();
             }
         }},
        [waiting](std::string problem) {
            if (auto self = waiting()) {
                self->fail(SignInError::Kind::failed, "The sign-in failed: " + problem + ".");
            }
        });
    // An opener that cannot show the page fails the sign-in at once. Otherwise the closer is kept
    // so that finish can take the page away.
    if (!shown) {
        fail(SignInError::Kind::failed, "The sign-in failed: no browser could show the sign-in page.");
        return;
    }
    closePage_ = std::move(*shown);
}

void AuthorizationFlow::answered(std::map<std::string, std::string> answer) {
    // access_denied is taken as the person saying no and ends as cancelled. Any other error is
    // reported with its description: error=invalid_scope with error_description=unknown gives "the
    // provider said invalid_scope: unknown.", and operator[] reads a missing description as empty.
    if (answer.count("error") != 0) {
        if (answer["error"] == "access_denied") {
            cancel();
            return;
        }
        std::string why = answer["error"];
        if (!answer["error_description"].empty()) {
            why += ": " + answer["error_description"];
        }
        fail(SignInError::Kind::failed, "The sign-in failed: the provider said " + why + ".");
        return;
    }
    // Without an error, the query must carry a non-empty code; a missing code reads as empty
    // through operator[].
    if (answer["code"].empty()) {
        fail(SignInError::Kind::failed, "The sign-in failed: the provider gave no code.");
        return;
    }
    redirected(answer["code"]);
}

void AuthorizationFlow::redirected(const std::string& code) {
    // The redirect_uri must be the one sent in the authorization request, and the verifier is the
    // secret whose S256 challenge went with that request.
    HTTPRequest request = HTTPRequest::post(tokenEndpoint_,
                                            formEncoded({{"grant_type", "authorization_code"},
                                                         {"code", code},
                                                         {"redirect_uri", redirect_->redirectURI()},
                                                         {"client_id", provider_.clientId},
                                                         {"code_verifier", verifier_}}),
                                            "application/x-www-form-urlencoded");
    request.headers.set("Accept", "application/json");
    // A non-200 answer is reported through providerError. A 200 answer must be a JSON object whose
    // id_token is a string.
    ask(std::move(request), [](AuthorizationFlow& self, const HTTPResponse& response) {
        if (response.statusCode != 200) {
            self.fail(SignInError::Kind::failed,
                      "The sign-in failed: the provider refused the code (" + providerError(response) + ").");
            return;
        }
        const Json body = bodyJson(response);
        if (!body.is_object() || !body.contains("id_token") || !body["id_token"].is_string()) {
            self.fail(SignInError::Kind::failed, "The sign-in failed: the provider's answer holds no ID token.");
            return;
        }
        self.exchanged(body["id_token"].get<std::string>());
    });
}

void AuthorizationFlow::exchanged(const std::string& idToken) {
    // The key set is fetched only after the token has arrived, and `now` is read when the keys are
    // here, just before the check.
    ask(HTTPRequest::get(keysEndpoint_), [idToken](AuthorizationFlow& self, const HTTPResponse& response) {
        if (response.statusCode != 200) {
            self.fail(SignInError::Kind::failed, "The sign-in failed: the provider's keys cannot be fetched.");
            return;
        }
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The key set body goes to the verifier as raw text. A refused token ends the flow with
        // the verifier's reason.
        const std::string keys(response.body.begin(), response.body.end());
        auto verified =
            IdTokenVerifier::verify(idToken, keys, {self.provider_.issuer, self.provider_.clientId, self.nonce_, now});
        if (auto* why = std::get_if<std::string>(&verified)) {
            self.fail(SignInError::Kind::failed, "The sign-in failed: the provider's ID token was refused (" + *why +
                                                     ").");
            return;
        }
        self.finish({std::get<IdTokenClaims>(std::move(verified)), std::nullopt});
    });
}

void AuthorizationFlow::fail(SignInError::Kind kind, std::string description) {
    // Every failure becomes a result with an error and no claims.
    finish({std::nullopt, SignInError{kind, std::move(description)}});
}

void AuthorizationFlow::finish(SignInResult result) {
    // finish acts at most once. completion_ is moved out and set to null, which is what finished()
    // reads, so later calls from timers, answers or the browser return here.
    if (finished()) {
        return;
    }
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (redirect_) {
        // The loopback server is moved into a no-op task that holds it for redirectGraceSeconds,
        // so the browser's page can still load after the flow has let go of it.
        MainQueue::shared().asyncAfter(redirectGraceSeconds, [redirect = std::move(redirect_)] {});
    }
    // A page that never came back (a newer sign-in, no answer in time) would wait for nothing.
    if (PageCloser close = std::move(closePage_); close && !redirectReached_) {
        close();
    }
    // The completion is always posted, never called here, so it does not run inside start even
    // when begin fails at once.
    MainQueue::shared().async([completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
    });
    // Last: this may release the flow itself.
    running().erase(shared_from_this());
}

}  // namespace platform::openidconnect
