/*
 * Checks how the server language and country codes come from the "selected_language" default and
 * the current locale, and how the server and app spellings of a language map to each other. Each
 * case starts from fresh volatile defaults and its own locale override, which TearDown clears so
 * later tests see the real locale.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Screens/ServerLanguageCodes.h"

namespace {

using platform::foundation::Locale;
using platform::foundation::UserDefaults;

class ServerLanguageCodesTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::configureVolatile(); }
    void TearDown() override { Locale::setCurrentOverride(std::nullopt); }
};

TEST_F(ServerLanguageCodesTest, PageQueryCodesFromTheStoredLanguage) {
    struct Case {
        std::optional<std::string> stored;
        std::string locale;
        std::string language;
        std::string country;
    };
    // With nothing stored, both codes come from the locale, and the country is empty for a locale
    // with no region. With a stored value, its first hyphen piece usually gives the language and
    // its second piece the country, as "zh-Hant-TW" gives "zh" and "Hant". The whole value
    // "zh-Hans" gives "zh-CN", and "he" gives "iw". A value with a single piece keeps the locale's
    // country.
    const std::vector<Case> cases = {
        {std::nullopt, "en_US", "en", "US"},
        {std::nullopt, "C", "en", ""},  // a locale without a region
        {"zh-Hans", "en_US", "zh-CN", "Hans"},
        {"pt-BR", "en_US", "pt", "BR"},
        {"zh-Hant-TW", "en_US", "zh", "Hant"},
        {"he", "de_DE", "iw", "DE"},
        {"iw", "de_DE", "iw", "DE"},
        {"", "fr_FR", "zh-CN", "FR"},
        {"-GB", "fr_FR", "GB", "FR"},  // the empty first piece is dropped, one piece is left
        {"---", "fr_FR", "en", "FR"},
        {"en-", "fr_FR", "en", "FR"},
        {"ZH-HANS", "en_US", "ZH", "HANS"},  // compared exactly
        {"fr", "en_GB", "fr", "GB"},
    };
    for (const auto& c : cases) {
        // Resetting for each case keeps a value stored by the previous case out of the cases that
        // store none.
        UserDefaults::configureVolatile();
        if (c.stored) {
            UserDefaults::standard().set(*c.stored, "selected_language");
        }
        Locale::setCurrentOverride(c.locale);
        EXPECT_EQ(pravix::serverLanguageCode(), c.language) << c.stored.value_or("<none>");
        EXPECT_EQ(pravix::serverCountryCode(), c.country) << c.stored.value_or("<none>");
    }
}

TEST_F(ServerLanguageCodesTest, TheTwoFormsDifferForTwoLanguagesOnly) {
    struct Case {
        std::string server;
        std::string app;
    };
    const std::vector<Case> cases = {{"zh-CN", "zh-Hans"}, {"iw", "he"}, {"fr", "fr"}, {"pt-BR", "pt-BR"}};
    for (const auto& c : cases) {
        EXPECT_EQ(pravix::appLanguageCode(c.server), c.app);
        EXPECT_EQ(pravix::serverLanguageCodeOf(c.app), c.server);
    }
    // Matching is exact and case-sensitive, so "zh-cn" and "HE" pass through unchanged.
    EXPECT_EQ(pravix::appLanguageCode("zh-cn"), "zh-cn");
    EXPECT_EQ(pravix::serverLanguageCodeOf("HE"), "HE");
}

}  // namespace
