/*
 * Checks that uppercased applies full Unicode case mappings, where one character may become two
 * and lengthen the text. It also checks that characters without case are left alone and that text
 * which is not UTF-8 is returned unchanged.
 */
#include "Platform/Foundation/TextCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::foundation {
namespace {

TEST(TextCaseTest, UpperCaseFollowsTheUnicodeMappings) {
    struct Case {
        std::string text;
        std::string upper;
    };
    const std::vector<Case> cases = {
        {"rate us", "RATE US"},
        {"\xC3\xA9" "diter", "\xC3\x89" "DITER"},      // é -> É
        {"stra\xC3\x9F" "e", "STRASSE"},               // ß -> SS
        {"\xD1\x8F\xD0\xB7", "\xD0\xAF\xD0\x97"},      // Cyrillic
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},              // no case
        {"", ""},
        {"bad \xFF byte", "bad \xFF byte"},            // not UTF-8: as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uppercased(c.text), c.upper) << c.text;
    }
}

}  // namespace
}  // namespace platform::foundation
