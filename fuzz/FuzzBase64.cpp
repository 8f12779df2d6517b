// Base64: every byte string comes back from decode(encode(x)), and strict decoding accepts exactly
// the texts that encoding produces (the canonical ones): whitespace, characters outside the
// alphabet, misplaced or missing padding and non-zero bits after the last byte are refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "fuzz/FuzzProperty.h"

using platform::crypto::Base64;

namespace {

// The bytes a text spells when every character outside the alphabet is skipped and the bits
// after the last whole byte are dropped. Independent of the codec under test.
std::vector<std::uint8_t> looseDecode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    return bytes;
}

bool isEncodingOf(const std::string& text, std::size_t size) {
    if (text.size() != (size + 2) / 3 * 4) return false;
    const std::size_t padding = (3 - size % 3) % 3;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        if (i >= text.size() - padding ? c != '=' : !alphabet) return false;
    }
    return true;
}

void checkRoundTrip(const std::vector<std::uint8_t>& bytes) {
    const std::string text = Base64::encode(bytes);
    FUZZ_REQUIRE(isEncodingOf(text, bytes.size()));
    const auto back = Base64::decode(text);
    FUZZ_REQUIRE(back.has_value());
    FUZZ_REQUIRE(std::vector<std::uint8_t>(back->begin(), back->end()) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    checkRoundTrip(bytes);

    // Long inputs go through the codec in chunks; a repeated input crosses those borders.
    if (size > 0 && data[0] == 0xA5) {
        std::vector<std::uint8_t> longer;
        while (longer.size() < 3 * 4096 + 7) {
            longer.insert(longer.end(), bytes.begin(), bytes.end());
        }
        checkRoundTrip(longer);
    }

    // Strict decoding: accepted exactly when the text is the encoding of the bytes it spells.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = Base64::decode(text);
    const auto spelled = looseDecode(text);
    const bool canonical = Base64::encode(spelled) == text;
    FUZZ_REQUIRE(decoded.has_value() == canonical);
    if (decoded) {
        FUZZ_REQUIRE(std::vector<std::uint8_t>(decoded->begin(), decoded->end()) == spelled);
    }
    return 0;
}
