#pragma once

#include <cstddef>

#include <openssl/types.h>

namespace platform::crypto {

// OpenSSL's algorithm objects, fetched from the default provider once per process and kept (a
// fetch is a provider lookup; doing it per call costs more than encrypting a short text).
// Null when the provider lacks the algorithm.

// AES-128/192/256-CBC for a key of 16, 24 or 32 bytes; null for any other length.
const EVP_CIPHER* aesCbcCipher(std::size_t keyLength);
// HMAC, used with the digest "SHA256".
EVP_MAC* hmacAlgorithm();

}  // namespace platform::crypto
