/*
 * Tests typed records that list their members through encode and decode hooks, the JsonEncoder and
 * JsonDecoder that call those hooks and report failures as a JsonError carrying a kind and a
 * coding path, the untyped JsonSerialization of JsonValue trees with its parse and print options,
 * and the camel-case and snake-case key conversions. Records go through the encoder or decoder,
 * which call the member hooks in order and build the coding path as they go deeper. Most cases pin
 * exact output text or error kinds to the platform's own behaviour, so any change in formatting,
 * range checks or choice of error fails here.
 */
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/JsonKeyConversion.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {
namespace {

// How an app record declares its coding: one line per member, in declaration order.
struct Note {
    std::int64_t id = 0;
    std::string title;
    std::optional<std::string> comment;
    bool pinned = false;
    double rating = 0;
    Date createdDate{0};

    // The writer emits keys in the order of these calls, which is why every expected output lists
    // id first and createdDate last; a comment holding no value is left out rather than written as
    // null.
    void encode(JsonWriter& writer) const {
        writer.field("id", id);
        writer.field("title", title);
        writer.field("comment", comment);
        writer.field("pinned", pinned);
        writer.field("rating", rating);
        writer.field("createdDate", createdDate);
    }
    // required() fails with KeyNotFound when the key is absent and ValueNotFound when it is null;
    // optional() and withDefault() accept both, leaving nullopt or the given default.
    void decode(JsonReader& reader) {
        reader.required("id", id);
        reader.required("title", title);
        reader.optional("comment", comment);
        reader.withDefault("pinned", pinned, false);
        reader.required("rating", rating);
        reader.required("createdDate", createdDate);
    }
};

// Its two camel-case member names let the key strategy test show deviceId becoming device_id while
// token stays the same.
struct TokenPostRequest {
    std::string deviceId;
    std::string token;
    void encode(JsonWriter& writer) const {
        writer.field("deviceId", deviceId);
        writer.field("token", token);
    }
    void decode(JsonReader& reader) {
        reader.required("deviceId", deviceId);
        reader.required("token", token);
    }
};

// Every member is present; rating is an integer literal and createdDate carries a fraction, so
// both number forms are decoded.
constexpr const char* kValidNote =
    R"({"id":7,"title":"soup","comment":"hot","pinned":true,"rating":4,"createdDate":726873600.5})";

TEST(JsonRecordDecodingTest, ReadsEveryMemberType) {
    auto note = JsonDecoder().decode<Note>(kValidNote);
    ASSERT_TRUE(note) << note.error().description();
    EXPECT_EQ(note->id, 7);
    EXPECT_EQ(note->title, "soup");
    EXPECT_EQ(note->comment, "hot");
    EXPECT_TRUE(note->pinned);
    EXPECT_EQ(note->rating, 4.0);  // a double member takes an integer
    EXPECT_EQ(note->createdDate.timeIntervalSinceReferenceDate(), 726873600.5);
}

TEST(JsonRecordDecodingTest, AbsentOrNullOptionalsTakeTheirDefaults) {
    // The texts cover optional keys left out, the same keys set to null, and an unknown key with
    // nested content that the decoder must skip; each must give nullopt and false.
    for (const char* text : {R"({"id":1,"title":"t","rating":0,"createdDate":0})",
                             R"({"id":1,"title":"t","comment":null,"pinned":null,"rating":0,"createdDate":0})",
                             R"({"id":1,"title":"t","rating":0,"createdDate":0,"unknown":[1,{"x":null}]})"}) {
        auto note = JsonDecoder().decode<Note>(text);
        ASSERT_TRUE(note) << text << ": " << note.error().description();
        EXPECT_EQ(note->comment, std::nullopt) << text;
        EXPECT_FALSE(note->pinned) << text;
    }
}

// An empty path means the failure happened before any member was read, for example while parsing
// the text itself.
struct FailureCase {
    const char* name;
    std::string text;
    JsonError::Kind kind;
    std::string path;
};

class JsonRecordDecodingFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(JsonRecordDecodingFailureTest, FailsAsThePlatformDecoderDoes) {
    auto note = JsonDecoder().decode<Note>(GetParam().text);
    ASSERT_FALSE(note) << GetParam().name;
    EXPECT_EQ(note.error().kind, GetParam().kind) << GetParam().name << ": " << note.error().description();
    EXPECT_EQ(note.error().codingPath, GetParam().path) << GetParam().name;
    EXPECT_FALSE(note.error().description().empty());
}

// Supplies every required member except id, so each case adds id and at most one faulty member:
// noteWith(R"("id":1)") gives {"title":"t","rating":0,"createdDate":0,"id":1}.
std::string noteWith(const std::string& members) {
    return R"({"title":"t","rating":0,"createdDate":0,)" + members + "}";
}

// The table separates three outcomes: text that fails to parse or holds invalid UTF-8 is
// DataCorrupted with an empty path, a JSON value of the wrong type is TypeMismatch at the member,
// and a number that has the right type but no exact int64 value (5.5, 2^63, 1e30) is DataCorrupted
// at the member. A bool member refuses both 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonRecordDecodingFailureTest,
    ::testing::Values(
        FailureCase{"empty text", "", JsonError::Kind::DataCorrupted, ""},
        FailureCase{"not JSON", "{id:1}", JsonError::Kind::DataCorrupted, ""},
        FailureCase{"array instead of object", "[]", JsonError::Kind::TypeMismatch, ""},
        FailureCase{"required missing", R"({"title":"t","rating":0,"createdDate":0})", JsonError::Kind::KeyNotFound, "id"},
        FailureCase{"required null", noteWith(R"("id":null)"), JsonError::Kind::ValueNotFound, "id"},
        FailureCase{"integer given text", noteWith(R"("id":"5")"), JsonError::Kind::TypeMismatch, "id"},
        FailureCase{"integer given fraction", noteWith(R"("id":5.5)"), JsonError::Kind::DataCorrupted, "id"},
        FailureCase{"integer given bool", noteWith(R"("id":true)"), JsonError::Kind::TypeMismatch, "id"},
        FailureCase{"int64 above range", noteWith(R"("id":9223372036854775808)"), JsonError::Kind::DataCorrupted, "id"},
        FailureCase{"int64 below range", noteWith(R"("id":-9223372036854775809)"), JsonError::Kind::DataCorrupted, "id"},
        FailureCase{"int64 far above range", noteWith(R"("id":1e30)"), JsonError::Kind::DataCorrupted, "id"},
        FailureCase{"bool given 1", noteWith(R"("id":1,"pinned":1)"), JsonError::Kind::TypeMismatch, "pinned"},
        FailureCase{"bool given 0", noteWith(R"("id":1,"pinned":0)"), JsonError::Kind::TypeMismatch, "pinned"},
        FailureCase{"bool given text", noteWith(R"("id":1,"pinned":"true")"), JsonError::Kind::TypeMismatch, "pinned"},
        FailureCase{"optional text given number", noteWith(R"("id":1,"comment":3)"), JsonError::Kind::TypeMismatch, "comment"},
        FailureCase{"double given text", R"({"id":1,"title":"t","rating":"4","createdDate":0})", JsonError::Kind::TypeMismatch, "rating"},
        FailureCase{"date given text", R"({"id":1,"title":"t","rating":0,"createdDate":"2001-01-01"})", JsonError::Kind::TypeMismatch, "createdDate"},
        FailureCase{"text given object", noteWith(R"("id":1,"comment":{})"), JsonError::Kind::TypeMismatch, "comment"},
        FailureCase{"string not UTF-8", noteWith("\"id\":1,\"comment\":\"\xC3\""), JsonError::Kind::DataCorrupted, ""}),
    pravix::test::namedBy([](const FailureCase& c) { return c.name; }));

struct IntegerCase {
    std::string text;
    std::optional<std::int64_t> expected;
};

class JsonInt64RangeTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonInt64RangeTest, TakesExactlyTheSigned64BitRange) {
    auto value = JsonDecoder().decode<std::int64_t>(GetParam().text);
    if (GetParam().expected) {
        ASSERT_TRUE(value) << GetParam().text << ": " << value.error().description();
        EXPECT_EQ(*value, *GetParam().expected);
    } else {
        EXPECT_FALSE(value) << GetParam().text;
    }
}

// The first four cases sit at and just past each end of the int64 range; a float text is accepted
// only when its value is a whole number, so 5.0 gives 5 and 1e2 gives 100, while 0.5, a quoted
// number and null are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonInt64RangeTest,
    ::testing::Values(IntegerCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntegerCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                      IntegerCase{"9223372036854775808", std::nullopt},
                      IntegerCase{"-9223372036854775809", std::nullopt},
                      IntegerCase{"18446744073709551616", std::nullopt},
                      // Float texts with an exact integer value are integers, as on the platform.
                      IntegerCase{"5.0", 5}, IntegerCase{"1e2", 100}, IntegerCase{"-0.0", 0},
                      IntegerCase{"0.5", std::nullopt}, IntegerCase{"\"5\"", std::nullopt},
                      IntegerCase{"null", std::nullopt}),
    pravix::test::numberedBy([](const IntegerCase& c) { return (c.expected ? "takes " : "refuses ") + c.text; }));

// Each width checks its own bounds: 2147483648 fits int64 but is refused for int32, and the
// largest uint64 is accepted although it is above the int64 maximum.
TEST(JsonIntegerWidthTest, NarrowIntegersCheckTheirOwnRange) {
    EXPECT_TRUE(JsonDecoder().decode<std::int32_t>("2147483647"));
    EXPECT_FALSE(JsonDecoder().decode<std::int32_t>("2147483648"));
    EXPECT_FALSE(JsonDecoder().decode<std::uint64_t>("-1"));
    EXPECT_EQ(*JsonDecoder().decode<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
}

// The second element has id, title and rating but no createdDate, so the whole array fails, with a
// path made of the element index then the member joined by a dot.
TEST(JsonRecordDecodingTest, ArraysOfRecordsFailWholeAndNameTheElement) {
    std::string list = std::string("[") + kValidNote + R"(,{"id":2,"title":"x","rating":0}])";
    auto notes = JsonDecoder().decode<std::vector<std::shared_ptr<Note>>>(list);
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.error().kind, JsonError::Kind::KeyNotFound);
    EXPECT_EQ(notes.error().codingPath, "[1].createdDate");
    EXPECT_EQ(notes.error().localizedDescription(), "The data couldn\u2019t be read because it is missing.");
    EXPECT_NE(notes.error().description().find("createdDate"), std::string::npos);
}

// The title has a slash, a quote, a newline and a non-ASCII letter: by default the slash is
// written as \/, the quote and newline are escaped, and the letter stays as raw UTF-8. A date
// 978307200 + 1.25 seconds after 1970 is written as 1.25, so dates are encoded as seconds from a
// point 978307200 seconds after 1970.
TEST(JsonRecordEncodingTest, CompactOutputKeepsDeclarationOrderAndOmitsEmptyOptionals) {
    Note note;
    note.id = -3;
    note.title = "a/b \"q\"\n\u00e9";
    note.rating = 0.1;
    note.createdDate = Date::fromTimeIntervalSince1970(978307200.0 + 1.25);
    auto text = JsonEncoder().encode(note);
    ASSERT_TRUE(text) << text.error().description();
    EXPECT_EQ(*text, "{\"id\":-3,\"title\":\"a\\/b \\\"q\\\"\\n\u00e9\",\"pinned\":false,\"rating\":0.1,"
                     "\"createdDate\":1.25}");
}

// Each value is an edge: the smallest int64, an empty but present comment, a double needing 16
// significant digits and a negative fractional date, all compared exactly after the round trip.
TEST(JsonRecordEncodingTest, EncodedRecordsDecodeToTheSameValues) {
    Note note;
    note.id = std::numeric_limits<std::int64_t>::min();
    note.title = "t";
    note.comment = "";
    note.pinned = true;
    note.rating = 732239123.4567891;
    note.createdDate = Date(-1.5);
    auto text = JsonEncoder().encode(std::vector<Note>{note, note});
    ASSERT_TRUE(text);
    auto back = JsonDecoder().decode<std::vector<Note>>(*text);
    ASSERT_TRUE(back) << back.error().description();
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].id, note.id);
    EXPECT_EQ((*back)[1].comment, "");
    EXPECT_EQ((*back)[1].rating, note.rating);
    EXPECT_EQ((*back)[1].createdDate, note.createdDate);
}

// Pretty output indents by two spaces, separates keys with " : ", prints a zero double as 0 and
// ends without a newline; an empty array prints as an opening bracket, a blank line and a closing
// bracket.
TEST(JsonRecordEncodingTest, PrettyOutputMatchesThePlatformByteForByte) {
    Note note;
    note.id = 7;
    note.title = "soup";
    note.comment = "hot";
    note.createdDate = Date(726873600.5);
    JsonEncoder encoder;
    encoder.outputFormatting.prettyPrinted = true;
    auto text = encoder.encode(std::vector<Note>{note});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "[\n"
              "  {\n"
              "    \"id\" : 7,\n"
              "    \"title\" : \"soup\",\n"
              "    \"comment\" : \"hot\",\n"
              "    \"pinned\" : false,\n"
              "    \"rating\" : 0,\n"
              "    \"createdDate\" : 726873600.5\n"
              "  }\n"
              "]");
    EXPECT_EQ(*encoder.encode(std::vector<Note>{}), "[\n\n]");
}

// NaN and a string that is not UTF-8 have no JSON form, so encoding fails with InvalidValue naming
// the member; an infinite Date at the top level fails too.
TEST(JsonRecordEncodingTest, ValuesJsonCannotCarryFailToEncode) {
    Note nan;
    nan.rating = std::numeric_limits<double>::quiet_NaN();
    auto first = JsonEncoder().encode(nan);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, JsonError::Kind::InvalidValue);
    EXPECT_EQ(first.error().codingPath, "rating");

    Note badText;
    badText.comment = std::string("\xFF");
    auto second = JsonEncoder().encode(badText);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, JsonError::Kind::InvalidValue);
    EXPECT_EQ(second.error().codingPath, "comment");

    auto infiniteDate = JsonEncoder().encode(Date(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(infiniteDate);
}

// Empty containers also print with a blank line between their brackets, as empty arrays do in
// record output.
TEST(JsonSerializationTest, PrettyPrintingUsesTwoSpacesAndSpacedColons) {
    JsonValue value = JsonValue::object();
    value["a"] = 1;
    value["b"] = JsonValue::array({1, 2});
    value["c"] = JsonValue::object();
    value["d"] = JsonValue::array();
    value["e"] = JsonValue::object({{"x", nullptr}});
    auto text = JsonSerialization::data(value, {.prettyPrinted = true});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "{\n"
              "  \"a\" : 1,\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    2\n"
              "  ],\n"
              "  \"c\" : {\n"
              "\n"
              "  },\n"
              "  \"d\" : [\n"
              "\n"
              "  ],\n"
              "  \"e\" : {\n"
              "    \"x\" : null\n"
              "  }\n"
              "}");
}

// By default keys keep insertion order and slashes are escaped in keys and values; sortedKeys
// orders by byte value, so the capital B comes before a.
TEST(JsonSerializationTest, SortedKeysAndSlashOptions) {
    JsonValue value = JsonValue::object();
    value["b/c"] = "x/y";
    value["a"] = true;
    value["B"] = false;
    EXPECT_EQ(*JsonSerialization::data(value), R"({"b\/c":"x\/y","a":true,"B":false})");
    EXPECT_EQ(*JsonSerialization::data(value, {.sortedKeys = true, .withoutEscapingSlashes = true}),
              R"({"B":false,"a":true,"b/c":"x/y"})");
}

struct NumberCase {
    double value;
    std::string text;
};

class JsonDoubleFormatTest : public ::testing::TestWithParam<NumberCase> {};

// Whole numbers print without a fraction, exponent form begins at 1e-05 and at 1e+20 with a sign
// and two exponent digits, and a 16-digit whole number still prints in full.
TEST_P(JsonDoubleFormatTest, PrintsShortestRoundTripForm) {
    auto text = JsonSerialization::data(JsonValue(GetParam().value));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonDoubleFormatTest,
                         ::testing::Values(NumberCase{1.0, "1"}, NumberCase{0.1, "0.1"}, NumberCase{-2.5, "-2.5"},
                                           NumberCase{726873600.5, "726873600.5"},
                                           NumberCase{732239123.4567891, "732239123.4567891"},
                                           NumberCase{0.0001, "0.0001"}, NumberCase{0.00001, "1e-05"},
                                           NumberCase{9007199254740992.0, "9007199254740992"},
                                           NumberCase{1e20, "1e+20"}),
                         pravix::test::numberedBy([](const NumberCase& c) { return c.text; }));

TEST(JsonSerializationTest, EscapesControlCharactersAndKeepsOtherText) {
    auto text = JsonSerialization::data(JsonValue(std::string("\t\x01\x1f\x7f\\\u00e9\U0001F600")));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "\"\\t\\u0001\\u001f\x7f\\\\\u00e9\U0001F600\"");
}

struct ParseCase {
    std::string text;
    bool fragmentsAllowed;
    bool parses;
};

class JsonParseTest : public ::testing::TestWithParam<ParseCase> {};

// Every parse failure is DataCorrupted and carries a debug description.
TEST_P(JsonParseTest, FollowsTheStrictGrammar) {
    auto value = JsonSerialization::jsonObject(GetParam().text, {.fragmentsAllowed = GetParam().fragmentsAllowed});
    EXPECT_EQ(value.ok(), GetParam().parses) << GetParam().text;
    if (!value) {
        EXPECT_EQ(value.error().kind, JsonError::Kind::DataCorrupted);
        EXPECT_FALSE(value.error().debugDescription.empty());
    }
}

// A top-level scalar parses only with fragmentsAllowed, and empty or blank text fails even then;
// trailing commas, comments, NaN, single quotes, a second value after the first, a truncated UTF-8
// sequence and an escape for half of a surrogate pair are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonParseTest,
    ::testing::Values(ParseCase{"{}", false, true}, ParseCase{" [1, \"a\", null] ", false, true},
                      ParseCase{"5", false, false}, ParseCase{"5", true, true}, ParseCase{"\"text\"", true, true},
                      ParseCase{"null", true, true}, ParseCase{"true", false, false}, ParseCase{"", true, false},
                      ParseCase{"   ", true, false}, ParseCase{"{\"a\":1,}", false, false},
                      ParseCase{"[1,]", false, false}, ParseCase{"// note\n{}", false, false},
                      ParseCase{"{\"a\":NaN}", false, false}, ParseCase{"{'a':1}", false, false},
                      ParseCase{"{} {}", false, false}, ParseCase{"[\"\xC3\"]", false, false},
                      ParseCase{"[\"\\ud800\"]", false, false}, ParseCase{"\xEF\xBB\xBF{}", false, true}),
    pravix::test::numberedBy([](const ParseCase& c) {
        return std::string(c.parses ? "parses " : "refuses ") + (c.fragmentsAllowed ? "fragment " : "") + c.text;
    }));

// Nesting is accepted up to 512 levels and 513 is refused; brackets inside a string are not
// counted.
TEST(JsonParseTest, RefusesNestingDeeperThanThePlatform) {
    std::string ok = std::string(512, '[') + std::string(512, ']');
    std::string deep = std::string(513, '[') + std::string(513, ']');
    EXPECT_TRUE(JsonSerialization::jsonObject(ok));
    EXPECT_FALSE(JsonSerialization::jsonObject(deep));
    // Brackets inside strings do not count.
    EXPECT_TRUE(JsonSerialization::jsonObject("[\"" + std::string(600, '[') + "\"]"));
}

// A parsed object keeps its members in text order, so serializing it again reproduces the input
// exactly.
TEST(JsonParseTest, ObjectsKeepTheirMemberOrder) {
    auto value = JsonSerialization::jsonObject(R"({"z":1,"a":2,"m":3})");
    ASSERT_TRUE(value);
    EXPECT_EQ(*JsonSerialization::data(*value), R"({"z":1,"a":2,"m":3})");
}

struct KeyCase {
    std::string camel;
    std::string snake;
};

// A run of capitals is one word, but its last capital starts a new word when a lowercase letter
// follows (myURLProperty gives my_url_property); digits stay with the word before them, a capital
// after a digit starts a word, and a leading underscore is kept.
TEST(JsonKeyConversionTest, ToSnakeCaseSplitsWordsAtCapitals) {
    for (const auto& [camel, snake] : std::vector<KeyCase>{{"deviceId", "device_id"},
                                                           {"token", "token"},
                                                           {"myURLProperty", "my_url_property"},
                                                           {"URLProperty", "url_property"},
                                                           {"imageURL", "image_url"},
                                                           {"ABC", "abc"},
                                                           {"pageURL2Go", "page_url2_go"},
                                                           {"a", "a"},
                                                           {"", ""},
                                                           {"_privateKey", "_private_key"},
                                                           {"version2Name", "version2_name"}}) {
        EXPECT_EQ(convertToSnakeCase(camel), snake) << camel;
    }
}

// Leading and trailing underscores are kept, each inner run of underscores is dropped and the next
// letter raised to capital, and the rest of each word is lowercased (image_URL gives imageUrl); a
// key with no inner underscore, including one made only of underscores, is left unchanged.
TEST(JsonKeyConversionTest, FromSnakeCaseFollowsThePlatformRules) {
    for (const auto& [snake, camel] : std::vector<KeyCase>{{"device_id", "deviceId"},
                                                           {"token", "token"},
                                                           {"alreadyCamel", "alreadyCamel"},
                                                           {"image_URL", "imageUrl"},
                                                           {"_leading_under", "_leadingUnder"},
                                                           {"trailing_under__", "trailingUnder__"},
                                                           {"a__b", "aB"},
                                                           {"___", "___"},
                                                           {"", ""}}) {
        EXPECT_EQ(convertFromSnakeCase(snake), camel) << snake;
    }
}

// The encoder converts member keys as it writes them and the decoder converts JSON keys before
// matching them, so without the decode strategy device_id never matches deviceId and the required
// member counts as missing.
TEST(JsonKeyConversionTest, EncoderAndDecoderApplyTheStrategyToRecordKeys) {
    JsonEncoder encoder;
    encoder.keyEncodingStrategy = JsonKeyEncodingStrategy::ConvertToSnakeCase;
    auto text = encoder.encode(TokenPostRequest{"ABC-1", "jwt"});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"device_id":"ABC-1","token":"jwt"})");

    JsonDecoder decoder;
    decoder.keyDecodingStrategy = JsonKeyDecodingStrategy::ConvertFromSnakeCase;
    auto back = decoder.decode<TokenPostRequest>(*text);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(back->deviceId, "ABC-1");
    // Without the strategy the snake-case key is not the member's key.
    EXPECT_FALSE(JsonDecoder().decode<TokenPostRequest>(*text));
}

}  // namespace
}  // namespace platform::foundation
