// The loopback redirect takes only this sign-in's state, byte for byte, and only once.
#include "Platform/OpenIDConnect/LoopbackRedirect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/HTTPClient.h"

namespace platform::openidconnect {
namespace {

using dispatch::MainQueue;

// The query is written here as it goes on the wire, so that escaped NUL bytes reach the server.
int statusOf(const std::string& url) {
    std::optional<net::HTTPResult<net::HTTPResponse>> result;
    net::HTTPClient::shared().send(net::HTTPRequest::get(url),
                                   [&](net::HTTPResult<net::HTTPResponse> answer) { result = std::move(answer); });
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return result.has_value(); }, 20));
    MainQueue::shared().drain();
    return result && result->ok() ? result->value().statusCode : 0;
}

TEST(LoopbackRedirectTest, OnlyTheExactStateIsTakenAndOnlyOnce) {
    MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    std::vector<LoopbackRedirect::Parameters> handed;
    LoopbackRedirect redirect("s-1", [&](LoopbackRedirect::Parameters answer) { handed.push_back(std::move(answer)); });
    ASSERT_TRUE(redirect.ok());
    const std::string url = redirect.redirectURI();

    // A NUL byte after the state must not end the comparison early.
    EXPECT_EQ(statusOf(url + "?state=s-1%00x&code=c0"), 400);
    EXPECT_EQ(statusOf(url + "?code=c0&state=s-1x"), 400);
    EXPECT_EQ(statusOf(url.substr(0, url.rfind('/')) + "/other?state=s-1&code=c0"), 404);
    EXPECT_TRUE(handed.empty());

    EXPECT_EQ(statusOf(url + "?state=s-1&code=a+b%2Bc"), 200);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]["code"], "a b+c");
    EXPECT_EQ(statusOf(url + "?state=s-1&code=c2"), 400);
    EXPECT_EQ(handed.size(), 1u);
}

}  // namespace
}  // namespace platform::openidconnect
