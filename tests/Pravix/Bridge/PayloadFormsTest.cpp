/*
 * Checks the helpers that pull a command's payload out of a bridge URL. decodedTail and rawTail
 * cut at the last separator, one after percent-decoding and one without it. numberPayload reads a
 * signed 64-bit decimal, patternPayload finds a code after "workoutCategory/", modePayload takes
 * the decoded path after "/create/", and repairedURLText escapes what a URL may not hold. Each
 * test runs a table of cases through one helper and prints the failing input with the failure, so
 * cases stay independent of one another.
 */
#include "Pravix/Bridge/PayloadForms.h"

#include <gtest/gtest.h>

namespace pravix::payload {
namespace {

// Turns payload bytes into a string byte for byte, so byte results compare directly against the
// string expectations.
std::string text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Prefix for the test URLs; only the part after each separator matters to the helpers.
const std::string host = "https://bridge.example";

TEST(PayloadFormsTest, DecodedTailDecodesTheWholeURLKeepsPlusAndCutsAtTheLastSeparator) {
    struct Case {
        std::string url;
        std::string expected;
    };
    const Case cases[] = {
        {host + "/fav/%7B%22link%22%3A%22https%3A%2F%2Fimg.example%2Fa.png%22%7D",
         R"({"link":"https://img.example/a.png"})"},
        // A plus is kept as "%2B" in the payload (the link is stored that way).
        {host + "/fav/%7B%22link%22%3A%22https%3A%2F%2Fx%2Fa+b.png%22%7D", R"({"link":"https://x/a%2Bb.png"})"},
        // An encoded plus decodes to "+" first and is then written as "%2B" too.
        {host + "/fav/%7B%22link%22%3A%22a%2Bb%22%7D", R"({"link":"a%2Bb"})"},
        // A link that itself holds "fav/" is cut at its last "fav/".
        {host + "/remove-fav/%7B%22link%22%3A%22https%3A%2F%2Fx%2Ffav%2Fa.png%22%7D", R"(a.png"})"},
        // A URL that does not percent-decode gives an empty payload.
        {host + "/fav/%zz", ""},
        {host + "/fav/", ""},
    };
    for (const auto& c : cases) {
        // The URL is printed with a failure so the failing row of the table can be found.
        EXPECT_EQ(text(decodedTail(c.url, "fav/")), c.expected) << c.url;
    }
}

TEST(PayloadFormsTest, RawTailIsTheLastPieceUndecoded) {
    // The tail is returned as it stands, with every "%XX" kept.
    EXPECT_EQ(rawTail(host + "/download/%7B%22link%22%7D", "download/"), "%7B%22link%22%7D");
    // With the separator twice, only the text after the second one is kept.
    EXPECT_EQ(rawTail(host + "/download-all/a/download-all/b", "download-all/"), "b");
    // Without the separator, the whole input comes back unchanged rather than empty.
    EXPECT_EQ(rawTail("no separator here", "share/"), "no separator here");
    EXPECT_EQ(lastPiece("xaaay", "aa"), "ay");  // pieces are taken from the left, as a split does
}

TEST(PayloadFormsTest, NumberIsASignedDecimalIn64Bits) {
    struct Case {
        std::string tail;
        std::optional<std::int64_t> expected;
    };
    // The whole tail must be the number, with an optional sign. Trailing text, spaces, a bare
    // sign, hex and values one past either 64-bit bound all give no value.
    const Case cases[] = {
        {"42", 42},
        {"-3", -3},
        {"+3", 3},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"42?x=1", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"4 2", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberPayload(host + "/favorite/" + c.tail), c.expected) << c.tail;
    }
}

TEST(PayloadFormsTest, PatternMatchesTheLookbehindExpression) {
    struct Case {
        std::string url;
        std::optional<std::string> expected;
    };
    // The code runs up to the first "&" but keeps "?" and "#", and needs at least one character.
    // The fifth case finds nothing after the first separator and takes "z" after the second.
    const Case cases[] = {
        {host + "/workoutCategory/abc&x=1", "abc"},
        {host + "/workoutCategory/abc?x=1&y=2", "abc?x=1"},
        {host + "/workoutCategory/a#b", "a#b"},
        {host + "/workoutCategory/", std::nullopt},
        {host + "/workoutCategory/&workoutCategory/z", "z"},
        {host + "/workoutCategory/&x", std::nullopt},
        {host + "/other", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(patternPayload(c.url), c.expected) << c.url;
    }
}

TEST(PayloadFormsTest, ModeTakesThePathAfterCreate) {
    struct Case {
        std::string url;
        std::optional<std::string> expected;
    };
    // Unlike decodedTail, "+" stays "+" here. "/create/" in the query does not count, and a bad
    // escape or text that is not a URL gives no value. An empty path after "/create/" gives an
    // empty payload.
    const Case cases[] = {
        {host + "/create/%7B%22model%22%3A%22a%20b%22%7D", R"({"model":"a b"})"},
        {host + "/create/%7B%22model%22%3A%22a+b%22%7D", R"({"model":"a+b"})"},
        {host + "/create/%7B%7D", "{}"},
        {host + "/create/", ""},
        // Only the path counts: a query or fragment ends it.
        {host + "/create/abc%3Fq%3D1", "abc"},
        {host + "/x?y=/create/abc", std::nullopt},
        {host + "/create/%zz", std::nullopt},
        {"not a url at all", std::nullopt},
    };
    for (const auto& c : cases) {
        auto payload = modePayload(c.url);
        // The optional bytes are mapped to an optional string so one comparison covers both the
        // missing and the present cases.
        EXPECT_EQ(payload ? std::optional<std::string>(text(*payload)) : std::nullopt, c.expected) << c.url;
    }
}

TEST(PayloadFormsTest, RepairEncodesOnlyWhatTheURLGrammarRefuses) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Valid "%XX" escapes are kept, while a "%" without two hex digits becomes "%25". Only the
    // first "#" stays as the fragment mark. ":" is kept, and each non-ASCII byte is escaped on its
    // own.
    const Case cases[] = {
        {"https://h/a b", "https://h/a%20b"},
        {R"(https://h/{"m":1})", "https://h/%7B%22m%22:1%7D"},
        {"https://h/%41", "https://h/%41"},
        {"https://h/%4", "https://h/%254"},
        {"https://h/100%", "https://h/100%25"},
        {"https://h/a#b#c", "https://h/a#b%23c"},
        {"https://h/\xC3\xA9", "https://h/%C3%A9"},
        {"https://h/a|b\\c^d`e<f>g[h]", "https://h/a%7Cb%5Cc%5Ed%60e%3Cf%3Eg%5Bh%5D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repairedURLText(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace pravix::payload
