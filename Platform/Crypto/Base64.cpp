#include "Platform/Crypto/Base64.h"

#include <algorithm>

#include <openssl/evp.h>

namespace platform::crypto {
namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

constexpr std::size_t chunkGroups = 4096;

std::size_t paddingOf(std::string_view text) {
    if (text.empty() || text.back() != '=') return 0;
    return text[text.size() - 2] == '=' ? 2 : 1;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// OpenSSL's block decoder skips whitespace and does not check that padding only ends the text or
// that the bits it drops are zero, so the text is checked here first.
bool isCanonical(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    std::size_t padding = paddingOf(text);
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!inAlphabet(text[i])) return false;
    }
    if (padding == 0) return true;
    // The last character before the padding may only carry bits that end up in whole bytes.
    int last = sextet(text[text.size() - padding - 1]);
    return padding == 2 ? (last & 0x0f) == 0 : (last & 0x03) == 0;
}

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
    std::string text(encodedSize(bytes.size()), '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    // OpenSSL's block coder takes an int length, so long inputs go in whole groups of 3 bytes. Each
    // call also writes a terminating zero after its output: the next group's first byte, or the
    // string's own terminator.
    for (std::size_t offset = 0; offset < bytes.size(); offset += 3 * chunkGroups) {
        std::size_t length = std::min(bytes.size() - offset, 3 * chunkGroups);
        out += EVP_EncodeBlock(out, bytes.data() + offset, static_cast<int>(length));
    }
    return text;
}

std::optional<Bytes> Base64::decode(std::string_view text) {
    if (!isCanonical(text)) return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned char chunk[3 * chunkGroups];
    for (std::size_t offset = 0; offset < text.size(); offset += 4 * chunkGroups) {
        std::string_view part = text.substr(offset, 4 * chunkGroups);
        int written = EVP_DecodeBlock(chunk, reinterpret_cast<const unsigned char*>(part.data()),
                                      static_cast<int>(part.size()));
        if (written < 0) return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + written);
    }
    // The block decoder turns padding into zero bytes; drop them.
    bytes.resize(bytes.size() - paddingOf(text));
    return bytes;
}

}  // namespace platform::crypto
