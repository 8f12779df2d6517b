#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Localization/StringsTable.h"

namespace {

using platform::localization::StringsTable;

TEST(StringsTable, ParsesTheUsualFormat) {
    // The text starts with a UTF-8 byte-order mark, which the parser skips before the first
    // comment.
    const auto table = StringsTable::parse(
        "\xEF\xBB\xBF/* comment \"with\" quotes */\n"
        "\"plain\" = \"Plain\";\n"
        "// line comment\n"
        "\"escapes\" = \"a\\\"b\\\\c\\nd\\te\";\n"
        "\"unicode\" = \"\\U00e9\\u20AC\\UD83D\\UDE00\";\n"
        "  \"spaced\"   =\n  \"value\"  ;\n"
        "bare = word.value;\n"
        "\"utf8\" = \"Grüße\";\n"
        "\"twice\" = \"first\"; \"twice\" = \"second\";\n"
        "\"empty\" = \"\";\n");
    ASSERT_TRUE(table.has_value());
    const std::map<std::string, std::string> expected = {
        {"plain", "Plain"},   {"escapes", "a\"b\\c\nd\te"}, {"unicode", "é€😀"}, {"spaced", "value"},
        {"bare", "word.value"}, {"utf8", "Grüße"},          {"twice", "second"}, {"empty", ""},
    };
    // entries() holds one value per key, so "twice" shows only its second value.
    EXPECT_EQ(table->entries(), expected);
    EXPECT_EQ(table->value("missing"), std::nullopt);
}

TEST(StringsTable, RejectsBrokenTextWithTheLine) {
    struct Case {
        std::string text;
        std::string lineMark;
    };
    const std::vector<Case> cases = {
        {"\"a\" = \"b\"\n\"c\" = \"d\";", "line 2"},  // missing ";"
        {"\"a\" \"b\";", "line 1"},                  // missing "="
        {"\"a\" = \"b;", "line 1"},                  // unterminated string
        {"/* open", "line 1"},                       // unterminated comment
        {"\n\n\"a\" = ;", "line 3"},
        {"\"a\" = \"\\UD83D\";", "line 1"},          // lone surrogate
        {"\"a\" = \"\\uDE00\";", "line 1"},          // lone low surrogate
        {"\"a\" = \"\\uDE00\\uDE00\";", "line 1"},   // two low surrogates are no pair
        {"\"a\" = \"\\uDC00\\UD83D\";", "line 1"},   // low before high
    };
    for (const auto& c : cases) {
        std::string error;
        // On failure parse returns no table and writes its message to the error string it was
        // given.
        EXPECT_FALSE(StringsTable::parse(c.text, &error).has_value()) << c.text;
        EXPECT_NE(error.find(c.lineMark), std::string::npos) << c.text << " -> " << error;
    }
    // No error string is passed here; only success is checked.
    EXPECT_TRUE(StringsTable::parse("").has_value());
    EXPECT_TRUE(StringsTable::parse("  /* only a comment */ ").has_value());
}

}  // namespace
