#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pravix {

// Encrypts texts for the home page. The key file's bytes serve as the AES key (16, 24 or 32
// bytes), as the IV (its first 16 bytes) and as the HMAC-SHA256 key, and the payload the page and
// the server read is, in Base64:
//
//   key bytes (K) | HMAC-SHA256 of the ciphertext (32) | AES-CBC/PKCS7 ciphertext (16 * (N/16 + 1))
//
// The text is encrypted straight into the payload buffer, and the cipher and MAC made for a key are
// kept for the next text under the same key (per thread).
class PayloadEncryption {
public:
    // Where the key resource `name` of type "pem" lives: the configured "keyFilePath" for the app's
    // key ("key"), else the bundle's resource, else (for "key" only) the key the build generated
    // for development. Empty when there is none.
    static std::optional<std::filesystem::path> keyFilePath(std::string_view name);

    // The whole file, byte for byte (no PEM, Base64 or text decoding, no trimming); empty when it
    // cannot be read. The bytes of the last file read (per thread) are kept and the file is read
    // again only when it has changed since: another file at the path, another size, other change
    // times, or a change too recent for the file system's clock to tell apart.
    static std::optional<std::vector<std::uint8_t>> readKeyFile(const std::filesystem::path& path);

    // The payload's length for a key of `keySize` bytes and a text of `textSize` UTF-8 bytes.
    static std::size_t payloadSize(std::size_t keySize, std::size_t textSize);

    // The payload's bytes; empty when the cipher refuses the key (a size other than 16, 24 or 32).
    static std::optional<std::vector<std::uint8_t>> encryptedPayload(std::span<const std::uint8_t> key,
                                                                     std::string_view text);

    // The payload in Base64 (standard alphabet, "=" padding, no line breaks).
    static std::optional<std::string> encryptedPayloadBase64(std::span<const std::uint8_t> key,
                                                             std::string_view text);

    static constexpr const char* keyResourceName = "key";
    static constexpr const char* keyResourceType = "pem";
};

}  // namespace pravix
