/*
 * Opens an authorization page, either through an opener installed with setOpener or, when none is
 * installed, by fetching the page URL with a GET and telling followed why the flow cannot go on.
 * The opener lives in a function-local static, shared process-wide and kept until it is replaced;
 * an empty Opener means none.
 */
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"

#include <utility>

#include "Platform/Net/HTTPClient.h"
#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace platform::openidconnect {

namespace {

AuthorizationBrowser::Opener& installed() {
    static AuthorizationBrowser::Opener opener;
    return opener;
}

}  // namespace

void AuthorizationBrowser::setOpener(Opener opener) { installed() = std::move(opener); }

bool AuthorizationBrowser::hasOpener() { return static_cast<bool>(installed()); }

std::optional<PageCloser> AuthorizationBrowser::open(const AuthorizationPage& page, Followed followed) {
    if (installed()) {
        return installed()(page);
    }
    // This path never completes the flow. Every outcome calls followed with a reason: a transport
    // failure, a status of 400 or above, or a page that answered without redirecting. An empty
    // PageCloser is returned at once.
    platform::net::HTTPRequest request = platform::net::HTTPRequest::get(page.url);
    request.timeout = std::chrono::seconds(30);
    // Caps the page body at the same limit the flow uses for its answers.
    request.maxBodyBytes = AuthorizationFlow::maxAnswerBytes;
    platform::net::HTTPClient::shared().send(
        std::move(request), [followed = std::move(followed)](platform::net::HTTPResult<platform::net::HTTPResponse> result) {
            if (!result.ok()) {
                followed("the authorization page could not be followed: " + result.error().description);
            } else if (result.value().statusCode >= 400) {
                followed("the provider refused the authorization request (HTTP " +
                         std::to_string(result.value().statusCode) + ")");
            } else {
                // Answered without reaching the redirect: the page waits for a person.
                followed("the provider's page asks for a person, and this run opens no browser");
            }
        });
    return PageCloser();
}

}  // namespace platform::openidconnect
