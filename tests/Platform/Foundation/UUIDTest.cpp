/*
 * Checks the identifier and date value types. Generated identifiers must print as upper-case
 * version-4 text and differ across 200 draws. Parsing must accept only the exact hyphenated form,
 * in either case, and give back an equal value when its printed form is parsed again. Dates must
 * count seconds from a fixed reference and can be pinned to a fixed now, then released.
 */
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UUID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>

namespace {

using platform::foundation::Date;
using platform::foundation::UUID;

TEST(UUIDTest, RandomIdentifiersAreUpperCaseVersion4AndDistinct) {
    // The third group must start with 4, and the fourth with 8, 9, A or B. Lower-case hex fails
    // the match.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = UUID().uuidString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTest, ParsesTheHyphenatedFormInEitherCase) {
    auto parsed = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(parsed->bytes()[0], 0xE6);
    EXPECT_EQ(parsed->bytes()[15], 0x5F);
    // Parsing the upper-case printed form gives back a value equal to the one parsed from lower
    // case.
    EXPECT_EQ(UUID::fromString(parsed->uuidString()), parsed);

    // Each rejected string breaks the form in one way: empty, no hyphens, one digit short, one
    // digit long, a non-hex digit, a wrong separator, or a brace in place of a digit.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F8-C36C-495A+93FC-0C247A3E6E5F", "{621E1F8-C36C-495A-93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
    }
}

TEST(DateTest, CountsSecondsFromTheStartOf2001) {
    EXPECT_EQ(Date::fromTimeIntervalSince1970(978307200.0).timeIntervalSinceReferenceDate(), 0.0);
    // Date(-1.5) lies 1.5 s before the reference, so 978307200 − 1.5 gives 978307198.5 seconds
    // since 1970.
    EXPECT_EQ(Date(-1.5).timeIntervalSince1970(), 978307198.5);

    double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(Date::now().timeIntervalSince1970(), system, 5.0);

    Date::setFixedNow(Date(123.25));
    EXPECT_EQ(Date::now(), Date(123.25));
    // Clearing the fixed now must bring back the real clock, or later tests would see time frozen
    // at 123.25.
    Date::setFixedNow(std::nullopt);
    EXPECT_GT(Date::now(), Date(123.25));
}

}  // namespace
