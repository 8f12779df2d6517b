/*
 * Tests ScriptValue, the typed value exchanged with the page. It covers JSON parsing and writing
 * that keep each kind and the page's key order, number formatting, and a nesting limit. It also
 * checks the console form from description(), duplicate dictionary keys, and accessors that never
 * convert one kind into another.
 */
#include "Platform/WebKit/ScriptValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::webkit {
namespace {

TEST(ScriptValue, JSONRoundTripKeepsKindsAndKeyOrder)
{
    const auto value = ScriptValue::fromJSON(R"({"z":1,"a":[true,null,"s",2.5],"m":{"k":"v"}})");
    ASSERT_TRUE(value.has_value());
    ASSERT_NE(value->dictionaryValue(), nullptr);
    // Dictionaries keep insertion order: z comes first although sorting would put a first.
    EXPECT_EQ(value->dictionaryValue()->front().first, "z") << "the page's key order";
    EXPECT_EQ(value->find("z")->numberValue(), 1.0);
    EXPECT_EQ(value->find("a")->arrayValue()->at(1).kind(), ScriptValue::Kind::null);
    EXPECT_EQ(value->find("m")->find("k")->stringValue(), "v");
    EXPECT_EQ(value->find("missing"), nullptr);
    // Writing the parsed value gives back the input text exactly, with 1 written without a
    // fraction.
    EXPECT_EQ(value->toJSON(), R"({"z":1,"a":[true,null,"s",2.5],"m":{"k":"v"}})");
}

TEST(ScriptValue, JSONEdgeCases)
{
    struct Case {
        std::string text;
        std::optional<std::string> json;  // empty: does not parse
    };
    const Case cases[] = {
        {"\"top-level text\"", "\"top-level text\""},
        {"42", "42"},
        {"-0.5", "-0.5"},
        {"1e300", "1e+300"},
        {"null", "null"},
        {"{broken", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = ScriptValue::fromJSON(c.text);
        ASSERT_EQ(value.has_value(), c.json.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(value->toJSON(), *c.json) << c.text;
        }
    }
    // NaN has no JSON form, so it is written as null.
    EXPECT_EQ(ScriptValue(std::nan("")).toJSON(), "null") << "as JSON.stringify writes NaN";
}

TEST(ScriptValue, JSONNestedPastTheLimitDoesNotParse)
{
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto deepest = ScriptValue::fromJSON(nested(512));
    // Nesting to a depth of 512 parses and writes back unchanged; one level more is refused rather
    // than parsed.
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->toJSON(), nested(512));
    EXPECT_FALSE(ScriptValue::fromJSON(nested(513)));
    // A page's message this deep would overflow the stack while it is converted.
    EXPECT_FALSE(ScriptValue::fromJSON("{\"a\":" + nested(200000) + "}"));
}

TEST(ScriptValue, DescriptionIsTheConsoleForm)
{
    EXPECT_EQ(ScriptValue("plain text").description(), "plain text");
    EXPECT_EQ(ScriptValue(42).description(), "42");
    EXPECT_EQ(ScriptValue(0.1).description(), "0.1");
    // A boolean's console form is a digit, so true reads as 1. Null reads as <null>, and arrays
    // use their JSON form.
    EXPECT_EQ(ScriptValue(true).description(), "1");
    EXPECT_EQ(ScriptValue(nullptr).description(), "<null>");
    EXPECT_EQ(ScriptValue::array({1, "x"}).description(), "[1,\"x\"]");
}

TEST(ScriptValue, DuplicateKeysKeepTheLastValueAtTheFirstPlace)
{
    // A repeated key replaces the earlier value but keeps the position where the key first
    // appeared.
    const auto value = ScriptValue::dictionary({{"a", 1}, {"b", 2}, {"a", 3}});
    ASSERT_EQ(value.dictionaryValue()->size(), 2u);
    EXPECT_EQ(value.dictionaryValue()->front().first, "a");
    EXPECT_EQ(value.find("a")->numberValue(), 3.0);
}

TEST(ScriptValue, KindsNeverConvert)
{
    // Values of different kinds never compare equal, and each accessor returns nothing for a value
    // of another kind.
    EXPECT_NE(ScriptValue(1), ScriptValue(true));
    EXPECT_NE(ScriptValue("1"), ScriptValue(1));
    EXPECT_FALSE(ScriptValue(1).boolValue().has_value());
    EXPECT_FALSE(ScriptValue(true).numberValue().has_value());
    EXPECT_FALSE(ScriptValue("x").arrayValue());
}

}  // namespace
}  // namespace platform::webkit
