// The text form of document fields: it nests no deeper than everything else the app keeps, and a
// stored number is given back exactly or not at all.
#include "Platform/Firebase/FieldCoding.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "Platform/Foundation/NestingLimit.h"

namespace platform::firebase {
namespace {

using foundation::PropertyList;

// A document whose field "n" holds `depth` - 1 arrays, one inside the other: `depth` levels in all.
DocumentData nestedDocument(int depth) {
    // The innermost value is the integer 1, so depth 1 gives {"n": 1}.
    PropertyList value(std::int64_t{1});
    for (int i = 1; i < depth; ++i) {
        value = PropertyList(PropertyList::Array{std::move(value)});
    }
    return {{"n", std::move(value)}};
}

// The text matching nestedDocument: nestedText(3) is {"n":[[1]]}.
std::string nestedText(int depth) {
    return R"({"n":)" + std::string(static_cast<std::size_t>(depth - 1), '[') + "1" +
           std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

TEST(FieldCodingTest, DocumentsNestUpToTheLimitBothWaysAndNoDeeper) {
    const int limit = foundation::maxNestingDepth;
    // encode gives either the text or a FirestoreError.
    const auto atLimit = fieldCoding::encode(nestedDocument(limit));
    ASSERT_TRUE(std::holds_alternative<std::string>(atLimit)) << std::get<FirestoreError>(atLimit).description();
    EXPECT_EQ(std::get<std::string>(atLimit), nestedText(limit));
    EXPECT_EQ(fieldCoding::decode(nestedText(limit)), nestedDocument(limit));

    const auto overLimit = fieldCoding::encode(nestedDocument(limit + 1));
    ASSERT_TRUE(std::holds_alternative<FirestoreError>(overLimit));
    EXPECT_EQ(std::get<FirestoreError>(overLimit).code, FirestoreError::Code::invalidArgument);
    // decode gives an empty optional for refused text, so both directions stop at limit + 1.
    EXPECT_FALSE(fieldCoding::decode(nestedText(limit + 1)));
    // Far deeper than any stack would take by recursion: refused, not a crash.
    EXPECT_FALSE(fieldCoding::decode(nestedText(30000)));
    EXPECT_FALSE(fieldCoding::decode(R"({"n":)" + std::string(200000, '[')));
}

TEST(FieldCodingTest, NumbersAreGivenBackExactlyOrRefused) {
    const struct {
        const char* text;
        std::optional<DocumentData> fields;
    } cases[] = {
        {R"({"n":9223372036854775807})", DocumentData{{"n", PropertyList(INT64_MAX)}}},
        {R"({"n":-9223372036854775808})", DocumentData{{"n", PropertyList(INT64_MIN)}}},
        {R"({"n":0.5,"e":1e3})", DocumentData{{"n", PropertyList(0.5)}, {"e", PropertyList(1000.0)}}},
        {R"({"n":9223372036854775808})", std::nullopt},
        {R"({"n":18446744073709551615})", std::nullopt},
        {R"({"n":18446744073709551616})", std::nullopt},
        {R"({"n":-9223372036854775809})", std::nullopt},
        {R"({"n":1e400})", std::nullopt},
        {R"({"n":[1,{"m":18446744073709551615}]})", std::nullopt},
    };
    // INT64_MAX and INT64_MIN decode exactly, and 1e3 decodes as the double 1000.0. One past
    // either end, the 64-bit unsigned maximum, 1e400, and a bad number nested inside an array each
    // refuse the whole document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldCoding::decode(c.text), c.fields);
    }
}

TEST(FieldCodingTest, OnlyAnObjectOfKeptValuesDecodes) {
    // The key "a" appears twice, and the later value "y" is the one kept.
    EXPECT_EQ(fieldCoding::decode(R"({"a":"x","b":[true,{"c":"d"}],"a":"y"})"),
              (DocumentData{{"a", PropertyList("y")},
                            {"b", PropertyList(PropertyList::Array{
                                      PropertyList(true), PropertyList(PropertyList::Dictionary{{"c", PropertyList("d")}})})}}));
    EXPECT_EQ(fieldCoding::decode("{}"), DocumentData{});
    // Refused here: empty text, an array, a number or a string at top level, an unclosed object, a
    // null value, trailing text and a trailing comma.
    for (const char* text : {"", "[]", "1", "\"x\"", "{", R"({"a":null})", R"({"a":1} x)", R"({"a":[1,]})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fieldCoding::decode(text));
    }
}

}  // namespace
}  // namespace platform::firebase
