#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pravix::e2e {

// An encrypted payload taken apart with the key file: the key bytes it starts with, whether the
// MAC over the ciphertext holds, and the text the ciphertext decrypts to (AES-CBC, PKCS7, the
// key's first 16 bytes as IV).
struct OpenedPayload {
    bool decodes = false;      // the Base64 text decodes and is long enough
    bool startsWithKey = false;
    bool macMatches = false;
    bool decrypts = false;
    std::string plaintext;
};

OpenedPayload openPayload(const std::string& base64, const std::vector<std::uint8_t>& key);

}  // namespace pravix::e2e
