#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Net/HTTPHeaders.h"

namespace platform::net {

enum class HTTPMethod { get, post };

// One request as a plain value: build it, adjust it, hand it to HTTPClient::send.
struct HTTPRequest {
    HTTPMethod method = HTTPMethod::get;
    std::string url;  // absolute http or https URL text
    // Appended to the URL's query in this order, each name and value percent-encoded (everything
    // but RFC 3986 unreserved characters). Leave empty when the URL already carries its query.
    std::vector<std::pair<std::string, std::string>> query;
    HTTPHeaders headers;
    Bytes body;               // sent only with POST
    std::string contentType;  // "Content-Type" of the body; empty for none
    // Whole-request limit on the real clock; none leaves the client's default (60 s for any one
    // socket operation: connecting, sending, waiting for the answer).
    std::optional<std::chrono::milliseconds> timeout;
    // The most body bytes the answer may carry (after any content decoding); none for no limit.
    // A longer answer fails as HTTPError::Kind::tooLarge as soon as it passes the limit (at once
    // when its declared length does): the rest is never read and nothing of it is delivered.
    std::optional<std::size_t> maxBodyBytes;

    static HTTPRequest get(std::string url);
    static HTTPRequest post(std::string url, Bytes body, std::string contentType);
    static HTTPRequest post(std::string url, std::string_view body, std::string contentType);
    // The body is the compact JSON text of value, with the content type "application/json".
    static HTTPRequest postJSON(std::string url, const nlohmann::json& value);

    // The URL with the query items appended (what goes on the wire).
    std::string fullURL() const;
};

}  // namespace platform::net
