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

// The payload the app makes of `plaintext` with `key`, in Base64: the key, the MAC and the
// ciphertext (deterministic, since the key's first 16 bytes are the IV). Empty for a bad key.
std::string sealPayload(const std::string& plaintext, const std::vector<std::uint8_t>& key);

// SHA-256 of the text's bytes in lower-case hexadecimal, as the pages report secrets.
std::string sha256Hex(const std::string& text);

}  // namespace pravix::e2e
