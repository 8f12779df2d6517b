#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Net/HTTPHeaders.h"
#include "Platform/Net/HTTPResult.h"

namespace platform::net {

// An answer as it came: any status (404 and 500 are answers, not failures), headers, body bytes.
struct HTTPResponse {
    int statusCode = 0;
    HTTPHeaders headers;
    Bytes body;

    // A failure describing the status when it lies outside 200-299 ("Response status code was
    // unacceptable: 503."), for callers that take only successful answers; empty otherwise.
    std::optional<HTTPError> unacceptableStatus() const;

    // The body as UTF-8 text. A charset in "Content-Type" is honoured (converted to UTF-8);
    // without one the bytes must already be valid UTF-8. Otherwise a decoding error.
    // An empty body is the empty text.
    HTTPResult<std::string> text() const;

    // The body parsed as JSON; any value is accepted at the top level (a bare string or number
    // too). An empty or unparsable body, or one nesting arrays and objects deeper than
    // JsonSerialization::maxNestingDepth, is a decoding error with a description.
    HTTPResult<nlohmann::json> json() const;
};

}  // namespace platform::net
