/*
 * Tests percent decoding and encoding from tables. removingPercentEncoding yields nullopt on a bad
 * escape or on a result that is not UTF-8. addingPercentEncoding with the query set escapes every
 * byte outside that set and refuses text that is not UTF-8. percentEncodedBytes escapes any byte
 * sequence without that check, and the last test ties encoding and decoding together in a round
 * trip.
 */
#include "Platform/Foundation/PercentEncoding.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::foundation {
namespace {

// An expected value of nullopt means decoding must fail.
struct DecodeCase {
    std::string input;
    std::optional<std::string> expected;
};

class PercentDecodingTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodingTest, DecodesStrictly) {
    EXPECT_EQ(removingPercentEncoding(GetParam().input), GetParam().expected) << "input: " << GetParam().input;
}

// "%2525" is decoded one level only. "%00" yields a single NUL byte, so its expected string is
// built with an explicit length. "100% sure" fails because "% s" is not an escape.
INSTANTIATE_TEST_SUITE_P(
    Table, PercentDecodingTest,
    ::testing::Values(DecodeCase{"", ""}, DecodeCase{"plain text", "plain text"},
                      DecodeCase{"a%20b", "a b"},
                      // "+" is not a space here, and an encoded plus is a plus.
                      DecodeCase{"a+b", "a+b"}, DecodeCase{"a%2Bb", "a+b"}, DecodeCase{"%2b", "+"},
                      DecodeCase{"%7B%22text%22%3A%22hi%22%7D", "{\"text\":\"hi\"}"},
                      DecodeCase{"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
                      DecodeCase{"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
                      DecodeCase{"%00", std::string(1, '\0')},
                      DecodeCase{"%2525", "%25"},
                      // Bad escapes.
                      DecodeCase{"%", std::nullopt}, DecodeCase{"abc%", std::nullopt},
                      DecodeCase{"%2", std::nullopt}, DecodeCase{"%zz", std::nullopt},
                      DecodeCase{"%2g", std::nullopt}, DecodeCase{"100% sure", std::nullopt},
                      // Escapes that are fine alone but give bytes that are not UTF-8.
                      DecodeCase{"%C3", std::nullopt}, DecodeCase{"%FF", std::nullopt},
                      DecodeCase{"%C0%AF", std::nullopt},       // overlong "/"
                      DecodeCase{"%ED%A0%80", std::nullopt},    // surrogate
                      DecodeCase{"%F4%90%80%80", std::nullopt}, // above U+10FFFF
                      DecodeCase{"%E2%82", std::nullopt},       // truncated sequence
                      // Raw bytes that are not UTF-8 fail as well.
                      DecodeCase{"\xFF", std::nullopt}),
    pravix::test::numberedBy([](const DecodeCase& c) { return c.input; }));

struct EncodeCase {
    std::string input;
    std::optional<std::string> expected;
};

class QueryEncodingTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(QueryEncodingTest, EncodesWithTheQueryAllowedSet) {
    EXPECT_EQ(addingPercentEncoding(GetParam().input, CharacterSet::urlQueryAllowed()), GetParam().expected)
        << "input: " << GetParam().input;
}

// The query set keeps "/", "?", ":", "@", "&", "=" and "+", so a full URL passes through
// unchanged, while "#", braces, quotes, brackets and control characters are escaped.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryEncodingTest,
    ::testing::Values(
        EncodeCase{"", ""},
        EncodeCase{"?appname=com.dovrel.halbrin&apptitle=My App&lang=en",
                   "?appname=com.dovrel.halbrin&apptitle=My%20App&lang=en"},
        EncodeCase{"https://host/p.php?a=1&b=x/y:z@w", "https://host/p.php?a=1&b=x/y:z@w"},
        // An existing escape is escaped again: "%" is not in the set.
        EncodeCase{"a%20b", "a%2520b"}, EncodeCase{"#plan", "%23plan"},
        EncodeCase{"{\"k\":[1]}", "%7B%22k%22:%5B1%5D%7D"}, EncodeCase{"a\\b|c^d`e<f>", "a%5Cb%7Cc%5Ed%60e%3Cf%3E"},
        EncodeCase{"\xC3\xA9", "%C3%A9"}, EncodeCase{"line\nbreak", "line%0Abreak"},
        EncodeCase{"-._~!$&'()*+,;=:@/?", "-._~!$&'()*+,;=:@/?"},
        // Text that is not UTF-8 cannot be encoded.
        EncodeCase{"\xC3", std::nullopt}),
    pravix::test::numberedBy([](const EncodeCase& c) { return c.input; }));

TEST(CharacterSetTest, QueryAllowedSetIsExactlyThePlatformSet) {
    const std::string kept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?";
    // Every byte value is checked, so no byte at or above 128 may be in the set and multi-byte
    // UTF-8 text is always escaped.
    for (int c = 0; c < 256; ++c) {
        bool expected = c < 128 && kept.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(CharacterSet::urlQueryAllowed().contains(static_cast<unsigned char>(c)), expected) << "byte " << c;
    }
    // The path set differs from the query set at least in leaving "?" out.
    EXPECT_FALSE(CharacterSet::urlPathAllowed().contains('?'));
    EXPECT_TRUE(CharacterSet::urlPathAllowed().contains('/'));
}

TEST(PercentCodingTest, BytewiseEncodingTakesBytesThatAreNotUtf8) {
    // A file name or query part that is not UTF-8 still gives a URL text.
    EXPECT_EQ(percentEncodedBytes("a b\xC3/\xFF", CharacterSet::urlPathAllowed()), "a%20b%C3/%FF");
    // The same bytes are refused as text since they are not UTF-8; for UTF-8 input the two
    // functions give the same result.
    EXPECT_EQ(addingPercentEncoding("a b\xC3/\xFF", CharacterSet::urlPathAllowed()), std::nullopt);
    EXPECT_EQ(percentEncodedBytes("\xC3\xA9?", CharacterSet::urlQueryAllowed()),
              addingPercentEncoding("\xC3\xA9?", CharacterSet::urlQueryAllowed()));
}

TEST(PercentCodingTest, EncodingThenDecodingGivesTheTextBack) {
    // Each text holds a character that encoding or decoding treats specially ("+", "%" or "#") to
    // show it survives the round trip.
    for (const std::string text : {"a b+c%d", "{\"message\":\"50% off & more\"}", "\xE4\xB8\xAD\xE6\x96\x87 #1"}) {
        auto encoded = addingPercentEncoding(text, CharacterSet::urlQueryAllowed());
        ASSERT_TRUE(encoded);
        EXPECT_EQ(removingPercentEncoding(*encoded), text);
    }
}

}  // namespace
}  // namespace platform::foundation
