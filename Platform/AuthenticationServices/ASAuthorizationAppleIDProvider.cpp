/*
 * Backs Sign in with Apple with process-wide settings set by configure, request creation and a
 * credential-state lookup over HTTP. getCredentialState checks the configured URL, sends a GET
 * carrying the client and user ids, and maps the JSON "state" string to the enum. Every outcome,
 * whether success or one of the failures, goes through the provider's own serial queue, so callers
 * get the completion on answerQueue and never on the main queue.
 */
#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <utility>

#include "Platform/Dispatch/SerialQueue.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace platform::authenticationservices {

namespace {

using State = ASAuthorizationAppleIDProviderCredentialState;

// A function-local static, so the settings exist on first use even before configure, which
// replaces them as a whole.
AppleIDProviderSettings& installed() {
    static AppleIDProviderSettings settings;
    return settings;
}

// Exact, case-sensitive match on the four names; "Authorized", for example, gives nullopt and so
// becomes an invalid-response error.
std::optional<State> stateNamed(const std::string& name) {
    if (name == "authorized") {
        return State::authorized;
    }
    if (name == "revoked") {
        return State::revoked;
    }
    if (name == "notFound") {
        return State::notFound;
    }
    if (name == "transferred") {
        return State::transferred;
    }
    return std::nullopt;
}

}  // namespace

void ASAuthorizationAppleIDProvider::configure(AppleIDProviderSettings settings) { installed() = std::move(settings); }

const AppleIDProviderSettings& ASAuthorizationAppleIDProvider::settings() { return installed(); }

platform::dispatch::SerialQueue& ASAuthorizationAppleIDProvider::answerQueue() {
    static platform::dispatch::SerialQueue queue("Apple ID credential state");
    return queue;
}

std::shared_ptr<ASAuthorizationAppleIDRequest> ASAuthorizationAppleIDProvider::createRequest() const {
    return std::make_shared<ASAuthorizationAppleIDRequest>();
}

void ASAuthorizationAppleIDProvider::getCredentialState(const std::string& userID,
                                                        CredentialStateCompletion completion) const {
    // Every path ends here, moving the completion onto answerQueue; each branch moves it once and
    // then returns, so it runs once.
    const auto answer = [](CredentialStateCompletion done, State state, std::optional<ASAuthorizationError> error) {
        answerQueue().async([done = std::move(done), state, error = std::move(error)] { done(state, error); });
    };
    const std::string& url = installed().credentialStateURL;
    // An empty or unacceptable URL fails with notHandled and makes no request.
    if (url.empty() || !platform::openidconnect::AuthorizationFlow::isAcceptableEndpoint(url)) {
        answer(std::move(completion), State::notFound,
               ASAuthorizationError{ASAuthorizationError::Code::notHandled,
                                    "No credential-state endpoint is set up for Sign in with Apple."});
        return;
    }
    auto request = platform::net::HTTPRequest::get(url);
    request.query = {{"client_id", installed().clientId}, {"user_id", userID}};
    request.timeout = std::chrono::seconds(30);
    // The answer is a few bytes; it is read on the main thread, so a huge one must stop early.
    request.maxBodyBytes = platform::openidconnect::AuthorizationFlow::maxAnswerBytes;
    // mutable lets the handler move the completion out on whichever path it takes.
    platform::net::HTTPClient::shared().send(
        std::move(request), [answer, completion = std::move(completion)](
                                platform::net::HTTPResult<platform::net::HTTPResponse> result) mutable {
            // Transport failures become notFound with code failed and carry the client's
            // description.
            if (!result.ok()) {
                answer(std::move(completion), State::notFound,
                       ASAuthorizationError{ASAuthorizationError::Code::failed,
                                            "The credential state cannot be asked: " + result.error().description});
                return;
            }
            platform::net::HTTPResult<nlohmann::json> parsed = result.value().json();
            // A body that does not parse becomes a null JSON value, fails the object check below
            // and ends as invalidResponse.
            const nlohmann::json body = parsed.ok() ? std::move(parsed).value() : nlohmann::json();
            std::optional<State> state;
            // Only status 200 counts: a 404 whose body carries a valid state still yields
            // invalidResponse.
            if (result.value().statusCode == 200 && body.is_object() && body.contains("state") &&
                body["state"].is_string()) {
                state = stateNamed(body["state"].get<std::string>());
            }
            if (!state) {
                answer(std::move(completion), State::notFound,
                       ASAuthorizationError{ASAuthorizationError::Code::invalidResponse,
                                            "The credential-state endpoint gave no known state."});
                return;
            }
            // A known state reaches the caller with no error.
            answer(std::move(completion), *state, std::nullopt);
        });
}

}  // namespace platform::authenticationservices
