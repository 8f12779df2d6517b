#pragma once

#include <cstdint>
#include <span>

#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto {

// AES in CBC mode with PKCS7 padding. The key length picks the variant (16, 24 or 32 bytes for
// AES-128, -192, -256); the IV is always one block (16 bytes). Any other key or IV length is
// refused with an error rather than truncated or padded.
class AesCbc {
public:
    static constexpr std::size_t blockSize = 16;

    static constexpr bool isValidKeyLength(std::size_t length) { return length == 16 || length == 24 || length == 32; }
    // The ciphertext's length for n plaintext bytes: the padding adds 1 to 16 bytes.
    static constexpr std::size_t ciphertextSize(std::size_t n) { return blockSize * (n / blockSize + 1); }

    // The ciphertext is ciphertextSize(n) bytes for n plaintext bytes.
    static CryptoResult encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                std::span<const std::uint8_t> plaintext);

    // Fails on a bad key or IV length, a ciphertext that is not a whole number of blocks, or
    // padding that does not check out after decryption.
    static CryptoResult decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                std::span<const std::uint8_t> ciphertext);
};

}  // namespace platform::crypto
