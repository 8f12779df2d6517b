/*
 * Checks that OnboardData reads its "languages" list the same way from a parsed JSON answer and
 * from the property-list form that storableForm makes of that answer. It also checks that
 * storableForm drops nulls at every depth while keeping integer, floating, boolean and full-range
 * unsigned values distinct. A badly shaped answer gives an empty list, never an absent one; only a
 * default-made OnboardData has no list.
 */
#include "Pravix/Screens/OnboardData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pravix {
namespace {

using platform::foundation::PropertyList;

// One named answer and the list that both readers must yield; the name becomes the suffix of the
// generated test.
struct ParseCase {
    const char* name;
    const char* json;
    std::vector<Language> languages;
};

class OnboardDataParseTest : public ::testing::TestWithParam<ParseCase> {};

// Both forms of the answer (as it arrives and as it is stored) read the same list.
TEST_P(OnboardDataParseTest, ReadsTheLanguageList) {
    const auto answer = nlohmann::json::parse(GetParam().json);
    const OnboardData fromAnswer(answer);
    ASSERT_TRUE(fromAnswer.languages.has_value()) << "a list, never absent";
    EXPECT_EQ(*fromAnswer.languages, GetParam().languages);

    // Reading the stored form too proves that the conversion keeps every entry and its order.
    const auto stored = OnboardData::storableForm(answer);
    ASSERT_TRUE(stored.has_value());
    const OnboardData fromStore(*stored);
    ASSERT_TRUE(fromStore.languages.has_value());
    EXPECT_EQ(*fromStore.languages, GetParam().languages);
}

// A field that is not text is left empty while its entry stays, as with the numeric code. A single
// element that is not an object empties the whole list, dropping even the valid entry before it.
INSTANTIATE_TEST_SUITE_P(
    Forms, OnboardDataParseTest,
    ::testing::Values(
        ParseCase{"InOrder",
                  R"({"languages":[{"code":"en","name":"English"},{"code":"zh-CN","name":"中文"},{"code":"iw","name":"עברית"}],"other":1})",
                  {{"en", "English"}, {"zh-CN", "中文"}, {"iw", "עברית"}}},
        ParseCase{"FieldsOnlyWhenText", R"({"languages":[{"code":5,"name":"Five"},{"name":null},{}]})",
                  {{std::nullopt, "Five"}, {}, {}}},
        ParseCase{"Missing", R"({"pages":[]})", {}},
        ParseCase{"NotAnArray", R"({"languages":{"code":"en"}})", {}},
        ParseCase{"OneElementNotAnObject", R"({"languages":[{"code":"en","name":"English"},"fr"]})", {}},
        ParseCase{"Empty", R"({"languages":[]})", {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OnboardDataTest, TheSharedInstanceStartsWithoutAList) {
    EXPECT_FALSE(OnboardData().languages.has_value());
}

TEST(OnboardDataTest, StorableFormDropsNullsAndKeepsNumberKinds) {
    const auto answer = nlohmann::json::parse(
        R"({"a":null,"b":[1,null,2.5,true],"c":{"d":null,"e":"x"},"f":18446744073709551615})");
    const auto stored = OnboardData::storableForm(answer);
    ASSERT_TRUE(stored.has_value());
    // The null inside "b" is removed, so three elements remain. 18446744073709551615, the largest
    // 64-bit unsigned value, stays unsigned instead of becoming signed or floating.
    const PropertyList::Dictionary expected = {
        {"b", PropertyList(PropertyList::Array{PropertyList(1), PropertyList(2.5), PropertyList(true)})},
        {"c", PropertyList(PropertyList::Dictionary{{"e", PropertyList("x")}})},
        {"f", PropertyList(std::uint64_t{18446744073709551615u})},
    };
    EXPECT_EQ(*stored, expected);

    // Only an object at the top level has a stored form; an array or a plain string gives none.
    EXPECT_FALSE(OnboardData::storableForm(nlohmann::json::parse("[1]")).has_value());
    EXPECT_FALSE(OnboardData::storableForm(nlohmann::json("text")).has_value());
}

}  // namespace
}  // namespace pravix
