/*
 * Test helpers that turn lowercase hex text into Bytes and back, so published vectors can be
 * written as hex.
 */
#pragma once

#include <string>
#include <string_view>

#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto::test {

inline Bytes hex(std::string_view text) {
    Bytes bytes;
    // Reads two digits at a time; an odd final digit is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

inline std::string hexOf(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        // High nibble first, so hexOf(hex(t)) gives back any even-length lowercase t.
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

}  // namespace platform::crypto::test
