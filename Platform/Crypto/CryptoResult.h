#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::crypto {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a text as they are (UTF-8 for the app's texts), and back.
Bytes bytesOf(std::string_view text);
std::string textOf(const Bytes& bytes);

struct CryptoError {
    std::string description;
};

// Either the bytes an operation produced or the reason it refused; never both.
class CryptoResult {
public:
    static CryptoResult success(Bytes bytes) { return CryptoResult(std::move(bytes)); }
    static CryptoResult failure(std::string description) {
        return CryptoResult(CryptoError{std::move(description)});
    }

    bool ok() const { return std::holds_alternative<Bytes>(value_); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const Bytes& value() const& { return std::get<Bytes>(value_); }
    Bytes value() && { return std::get<Bytes>(std::move(value_)); }
    // Only when !ok().
    const CryptoError& error() const { return std::get<CryptoError>(value_); }

private:
    explicit CryptoResult(Bytes bytes) : value_(std::move(bytes)) {}
    explicit CryptoResult(CryptoError error) : value_(std::move(error)) {}

    std::variant<Bytes, CryptoError> value_;
};

}  // namespace platform::crypto
