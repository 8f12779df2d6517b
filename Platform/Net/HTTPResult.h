#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform::net {

struct HTTPError {
    enum class Kind {
        invalidURL,      // the URL text is not an absolute http or https URL; nothing was sent
        invalidRequest,  // a header name or value cannot go on the wire (line breaks, ...); nothing was sent
        transport,   // the connection failed (refused, DNS, TLS, reset, ...); description from GIO/libsoup
        timedOut,    // the request's own timeout ran out before the answer was complete
        decoding,    // the answer arrived but its body is not what was asked for (text, JSON)
        tooLarge,    // the body passed the request's maxBodyBytes; the description names the limit
        unacceptableStatus,  // made by callers that take only 2xx answers (HTTPResponse::unacceptableStatus)
    };

    Kind kind = Kind::transport;
    std::string description;  // readable, suitable for a console line or an alert message
};

// Either a value or an HTTPError; never both.
template <class T>
class HTTPResult {
public:
    static HTTPResult success(T value) { return HTTPResult(std::move(value)); }
    static HTTPResult failure(HTTPError error) { return HTTPResult(std::move(error)); }
    static HTTPResult failure(HTTPError::Kind kind, std::string description) {
        return HTTPResult(HTTPError{kind, std::move(description)});
    }

    bool ok() const { return std::holds_alternative<T>(value_); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<T>(value_); }
    T& value() & { return std::get<T>(value_); }
    T value() && { return std::get<T>(std::move(value_)); }
    // Only when !ok().
    const HTTPError& error() const { return std::get<HTTPError>(value_); }

private:
    explicit HTTPResult(T value) : value_(std::move(value)) {}
    explicit HTTPResult(HTTPError error) : value_(std::move(error)) {}

    std::variant<T, HTTPError> value_;
};

}  // namespace platform::net
