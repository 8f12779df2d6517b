#include "Platform/Crypto/Base64.h"

#include <gtest/gtest.h>

#include "tests/Platform/Crypto/HexBytes.h"

namespace platform::crypto {
namespace {

// RFC 4648, section 10.
TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded);
        std::optional<Bytes> decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(textOf(*decoded), plain);
    }
}

TEST(Base64, UsesTheStandardAlphabetWithoutLineBreaks) {
    EXPECT_EQ(Base64::encode(test::hex("fbff")), "+/8=");
    // Longer than the 64 or 76 columns where line-wrapping encoders break.
    Bytes bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    std::string text = Base64::encode(bytes);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.size(), 268u);
    EXPECT_EQ(Base64::decode(text), bytes);
}

TEST(Base64, RoundTripsInputsLongerThanOneInternalChunk) {
    Bytes bytes(3 * 4096 * 2 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 5);
    EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
}

TEST(Base64, DecodeRejectsBadInput) {
    for (const char* text : {
             "Zg",        // missing padding
             "Zg=",       // length not a multiple of four
             "Zm9v\n",    // whitespace
             " Zm9v",     // leading whitespace
             "Zm9v Yg==", // inner whitespace
             "Zm-v",      // URL-safe alphabet
             "Zm_v",
             "Zg==Zg==",  // padding in the middle
             "=Zg=",
             "Z===",      // too much padding
             "====",
             "Zh==",      // stray bits in the last character
             "Zm9=",
             "Zm9v*A==",
         }) {
        EXPECT_FALSE(Base64::decode(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace platform::crypto
