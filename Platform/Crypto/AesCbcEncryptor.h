#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Platform/Crypto/AesCbc.h"

namespace platform::crypto {

// AES-CBC/PKCS7 encryption under one key, kept ready between texts: the key schedule is made once,
// and each text is encrypted straight into the caller's buffer. Not shared between threads.
class AesCbcEncryptor {
public:
    // Nothing for a key that is not 16, 24 or 32 bytes, or when OpenSSL refuses it.
    static std::optional<AesCbcEncryptor> make(std::span<const std::uint8_t> key);

    AesCbcEncryptor(AesCbcEncryptor&&) noexcept;
    AesCbcEncryptor& operator=(AesCbcEncryptor&&) noexcept;
    ~AesCbcEncryptor();

    // Encrypts `plaintext` with the 16-byte `iv` into the first AesCbc::ciphertextSize(n) bytes of
    // `output`, which must have room for them. The number of bytes written, or nothing when the IV
    // has another length, the output is too small or OpenSSL fails.
    std::optional<std::size_t> encrypt(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> plaintext,
                                       std::span<std::uint8_t> output);

private:
    struct Context;
    explicit AesCbcEncryptor(std::unique_ptr<Context> context);

    std::unique_ptr<Context> context_;
};

}  // namespace platform::crypto
