#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto {

// Base64 in the standard alphabet ("+", "/") with "=" padding and no line breaks.
class Base64 {
public:
    static std::string encode(std::span<const std::uint8_t> bytes);
    // The length of encode's text for n bytes.
    static constexpr std::size_t encodedSize(std::size_t n) { return 4 * ((n + 2) / 3); }

    // Strict: the length must be a multiple of four, padding only at the end, no whitespace and
    // no character outside the alphabet. Anything else gives nothing.
    static std::optional<Bytes> decode(std::string_view text);
};

}  // namespace platform::crypto
