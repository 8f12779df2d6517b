// The sign-in's loopback redirect, over real HTTP on 127.0.0.1: every path but "/callback" is
// 404; on "/callback" only a request whose "state" is exactly this sign-in's is answered 200 and
// handed over, with its parameters, and only the first one: everything else is 400 and reaches
// nobody. The requests are the input's: paths, parameters (any bytes) and their order.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/OpenIDConnect/LoopbackRedirect.h"
#include "fuzz/FuzzProperty.h"

using platform::dispatch::MainQueue;
using platform::net::HTTPClient;
using platform::net::HTTPRequest;
using platform::net::HTTPResponse;
using platform::net::HTTPResult;
using platform::openidconnect::LoopbackRedirect;

namespace {

const std::string state = "Qm9vdHN0cmFwLXN0YXRlLTAxMjM0NTY3";

// Cases 0 and 1 return the exact state. The others alter it: the last byte dropped, a tail
// appended, a NUL before or after it, the first letter changed, or 40 random bytes. The callback
// check compares these exactly, so an empty appended tail still counts as a match.
std::string stateLike(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
        return state;
    case 2:
        return state.substr(0, state.size() - 1);
    case 3:
        return state + input.ConsumeRandomLengthString(4);
    case 4:
        return std::string(1, '\0') + state;
    case 5:
        return state + std::string(1, '\0') + input.ConsumeRandomLengthString(4);
    case 6:
        return "q" + state.substr(1);
    default:
        return input.ConsumeRandomLengthString(40);
    }
}

// "/callback" is listed twice so the one answerable path is drawn more often; every other entry
// differs from it by a slash, letter case, suffix or prefix, and must give 404.
std::string somePath(FuzzedDataProvider& input) {
    static const std::vector<std::string> paths = {"/callback", "/callback",  "/callback/", "/callbacks", "/",
                                                   "/Callback", "/callback/x", "/other",    "/x/callback"};
    return paths[input.ConsumeIntegralInRange<std::size_t>(0, paths.size() - 1)];
}

// One request as sent: the path and its query pairs in their order, repeated names kept.
struct Sent {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
};

// Up to three parameters. Only one "state" can appear, because hasState blocks a second, while
// "code", "error" and the x-prefixed names may repeat.
Sent someRequest(FuzzedDataProvider& input) {
    Sent sent{somePath(input), {}};
    const auto count = input.ConsumeIntegralInRange(0, 3);
    bool hasState = false;
    for (int i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            if (!hasState) sent.query.emplace_back("state", stateLike(input));
            hasState = true;
            break;
        case 1: {
            // Codes are compared as C texts below; the state is the one that must match exactly.
            std::string code = input.ConsumeRandomLengthString(20);
            std::erase(code, '\0');
            sent.query.emplace_back("code", code);
            break;
        }
        case 2:
            sent.query.emplace_back("error", input.ConsumeRandomLengthString(20));
            break;
        default:
            // The leading "x" keeps a random name from ever being "state", "code" or "error".
            sent.query.emplace_back("x" + input.ConsumeRandomLengthString(6), input.ConsumeRandomLengthString(10));
        }
    }
    return sent;
}

// Every byte but the unreserved ones as %XX, NUL bytes included (the client's own encoding
// stops at a NUL byte, and the server must see what an attacker can send).
std::string percentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        // A space, for example, becomes "%20" and a NUL "%00": the high nibble indexes hex first,
        // then the low one.
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string queryText(const Sent& sent) {
    std::string text;
    for (const auto& [name, value] : sent.query) {
        // The first pair opens with "?" and later ones with "&"; with no pairs the URL carries no
        // query at all.
        text += (text.empty() ? "?" : "&") + percentEncoded(name) + "=" + percentEncoded(value);
    }
    return text;
}

// Gives the last value of a repeated name, or nullopt when the name is absent, so a request
// without "state" never equals the state.
std::optional<std::string> parameter(const Sent& sent, const std::string& name) {
    std::optional<std::string> value;
    for (const auto& [key, text] : sent.query) {
        if (key == name) value = text;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole quiet;
    FuzzedDataProvider input(data, size);
    std::vector<LoopbackRedirect::Parameters> handedOver;
    // Each input gets a fresh redirect whose handler appends every handover to handedOver.
    auto redirect = std::make_unique<LoopbackRedirect>(
        state, [&handedOver](LoopbackRedirect::Parameters parameters) { handedOver.push_back(std::move(parameters)); });
    FUZZ_REQUIRE(redirect->ok());
    // Cuts the redirect URI at its last "/", keeping scheme, host and port, so each drawn path
    // takes the place of the callback path.
    const std::string base = redirect->redirectURI().substr(0, redirect->redirectURI().rfind('/'));

    bool answered = false;
    const auto requests = input.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < requests; ++i) {
        const Sent sent = someRequest(input);
        HTTPRequest request = HTTPRequest::get(base + sent.path + queryText(sent));
        std::optional<HTTPResult<HTTPResponse>> result;
        HTTPClient::shared().send(std::move(request), [&result](HTTPResult<HTTPResponse> answer) { result = std::move(answer); });
        // Fails the input if the client's answer does not arrive on the main queue within the
        // given limit.
        FUZZ_REQUIRE(MainQueue::shared().runUntil([&] { return result.has_value(); }, 10));
        // Runs whatever else is queued, so a handover caused by this request is already in
        // handedOver when it is counted.
        MainQueue::shared().drain();
        FUZZ_REQUIRE(result->ok());

        const int status = result->value().statusCode;
        // A 404 or 400 must leave the count where it stood: one once a request was accepted, else
        // zero.
        const std::size_t before = answered ? 1 : 0;
        if (sent.path != "/callback") {
            FUZZ_REQUIRE(status == 404);
        } else if (!answered && parameter(sent, "state") == state) {
            FUZZ_REQUIRE(status == 200);
            answered = true;
            FUZZ_REQUIRE(handedOver.size() == 1);
            FUZZ_REQUIRE(handedOver.front()["state"] == state);
            // With no "code" sent, an empty code is expected; with several, the last one sent.
            FUZZ_REQUIRE(handedOver.front()["code"] == parameter(sent, "code").value_or(""));
            // Skips the unchanged-count check, since this request added the one handover.
            continue;
        } else {
            FUZZ_REQUIRE(status == 400);
        }
        FUZZ_REQUIRE(handedOver.size() == before);
    }
    // Destroying the redirect and draining the queue must not deliver any late handover.
    redirect.reset();
    MainQueue::shared().drain();
    FUZZ_REQUIRE(handedOver.size() == (answered ? 1u : 0u));
    return 0;
}
