#pragma once

#include <cstdint>
#include <span>

#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto {

// HMAC with SHA-256. Any key length is accepted (longer keys are hashed first, as HMAC defines).
class HmacSha256 {
public:
    static constexpr std::size_t macSize = 32;

    // The 32-byte MAC of data under key.
    static CryptoResult compute(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
};

}  // namespace platform::crypto
