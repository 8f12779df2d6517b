#pragma once

#include <string>

#include "Platform/Net/TestServer.h"
#include "tools/OpenIDProvider.h"

namespace pravix::test {

// Both local OpenID providers (Apple-style and Google-style) served by a test server on loopback,
// for the tests of the sign-ins. Header-only: the tests that use it link the provider library.
class SignInTestServer {
public:
    static constexpr const char* appleClientId = "test.apple.client";
    static constexpr const char* googleClientId = "test-google-client";

    SignInTestServer()
        : apple(tools::ProviderStyle::apple, server.url("/oidc/apple"), appleClientId),
          google(tools::ProviderStyle::google, server.url("/oidc/google"), googleClientId, apple) {
        serve(apple);
        serve(google);
    }

    platform::net::TestServer server;
    tools::OpenIDProvider apple;
    tools::OpenIDProvider google;

private:
    void serve(tools::OpenIDProvider& provider) {
        for (const char* endpoint : {"/.well-known/openid-configuration", "/authorize", "/token", "/jwks",
                                     "/credential-state"}) {
            server.route(provider.basePath() + endpoint, [&provider](const platform::net::RecordedRequest& request) {
                auto answer = provider.handle({request.method, request.path, request.query, request.bodyText()});
                auto response = platform::net::TestResponse::text(answer->status, answer->body, answer->contentType);
                if (!answer->location.empty()) {
                    response.headers.set("Location", answer->location);
                }
                return response;
            });
        }
    }
};

}  // namespace pravix::test
