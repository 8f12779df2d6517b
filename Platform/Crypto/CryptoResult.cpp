/*
 * Copies a text's bytes into a byte vector and back, unchanged and without any encoding check.
 */
#include "Platform/Crypto/CryptoResult.h"

namespace platform::crypto {

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace platform::crypto
