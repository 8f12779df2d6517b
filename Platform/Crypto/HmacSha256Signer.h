#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Platform/Crypto/HmacSha256.h"

namespace platform::crypto {

// HMAC-SHA256 under one key, kept ready between messages: the key is taken in once, and each MAC is
// written straight into the caller's buffer. Not shared between threads.
class HmacSha256Signer {
public:
    // Any key length, as HMAC allows; nothing only when OpenSSL refuses.
    static std::optional<HmacSha256Signer> make(std::span<const std::uint8_t> key);

    HmacSha256Signer(HmacSha256Signer&&) noexcept;
    HmacSha256Signer& operator=(HmacSha256Signer&&) noexcept;
    ~HmacSha256Signer();

    // Writes the 32-byte MAC of `data` into `mac`; false when OpenSSL fails.
    bool sign(std::span<const std::uint8_t> data, std::span<std::uint8_t, HmacSha256::macSize> mac);

private:
    struct Context;
    explicit HmacSha256Signer(std::unique_ptr<Context> context);

    std::unique_ptr<Context> context_;
};

}  // namespace platform::crypto
