/*
 * Checks how Locale splits POSIX and BCP 47 identifiers into language, script and region codes. It
 * also checks how Locale picks the current locale and preferred languages from environment
 * variables and process-wide overrides. The Environment helper lets each test change variables
 * freely and puts them back when it goes out of scope. Each test that sets an override clears it
 * again, so no state leaks into later tests.
 */
#include "Platform/Foundation/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

using platform::foundation::Locale;

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // Only the first call for a name records its prior value, so later calls in the same test
    // cannot overwrite the value to restore; a null value unsets the variable.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt marks a variable that was absent, so the destructor unsets it instead of
            // setting it to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(LocaleTest, ParsesPosixAndBcp47Identifiers) {
    struct Case {
        const char* identifier;
        std::optional<std::string> language, script, region;
        const char* normalized;
    };
    // Codeset and modifier suffixes are dropped, and letter case is normalized ("DE_de" gives
    // "de_DE"). A four-letter part is the script and a three-digit region is kept. "C", "POSIX",
    // "C.UTF-8" and the empty text all fall back to "en".
    const Case cases[] = {
        {"en_US.UTF-8", "en", std::nullopt, "US", "en_US"},
        {"pt-BR", "pt", std::nullopt, "BR", "pt_BR"},
        {"zh-Hans-CN", "zh", "Hans", "CN", "zh_Hans_CN"},
        {"zh_hant", "zh", "Hant", std::nullopt, "zh_Hant"},
        {"sr_RS@latin", "sr", std::nullopt, "RS", "sr_RS"},
        {"es-419", "es", std::nullopt, "419", "es_419"},
        {"DE_de", "de", std::nullopt, "DE", "de_DE"},
        {"fr", "fr", std::nullopt, std::nullopt, "fr"},
        {"C", "en", std::nullopt, std::nullopt, "en"},
        {"POSIX", "en", std::nullopt, std::nullopt, "en"},
        {"C.UTF-8", "en", std::nullopt, std::nullopt, "en"},
        {"", "en", std::nullopt, std::nullopt, "en"},
    };
    for (const auto& c : cases) {
        Locale locale(c.identifier);
        EXPECT_EQ(locale.languageCode(), c.language) << c.identifier;
        EXPECT_EQ(locale.scriptCode(), c.script) << c.identifier;
        EXPECT_EQ(locale.regionCode(), c.region) << c.identifier;
        EXPECT_EQ(locale.identifier(), c.normalized) << c.identifier;
    }
}

TEST(LocaleTest, CurrentComesFromTheEnvironmentInPosixPrecedence) {
    Environment environment;
    environment.set("LC_ALL", nullptr);
    // An empty LC_MESSAGES is expected to count as unset, so LANG decides here; LC_MESSAGES then
    // beats LANG, LC_ALL beats both, and an override beats the environment.
    environment.set("LC_MESSAGES", "");
    environment.set("LANG", "de_AT.UTF-8");
    EXPECT_EQ(Locale::current().identifier(), "de_AT");
    environment.set("LC_MESSAGES", "fr_CA");
    EXPECT_EQ(Locale::current().identifier(), "fr_CA");
    environment.set("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(Locale::current().regionCode(), "JP");

    Locale::setCurrentOverride("pt_BR");
    EXPECT_EQ(Locale::current().identifier(), "pt_BR");
    Locale::setCurrentOverride(std::nullopt);
    EXPECT_EQ(Locale::current().identifier(), "ja_JP");
}

TEST(LocaleTest, PreferredLanguagesFollowLanguageThenTheCurrentLocale) {
    Environment environment;
    environment.set("LC_ALL", "en_GB.UTF-8");
    // LANGUAGE entries come back in hyphen form, with "C" and the repeated "fr_FR" left out;
    // without LANGUAGE the current locale is the only entry.
    environment.set("LANGUAGE", "fr_FR:de:C:fr_FR:zh_Hans_CN");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"fr-FR", "de", "zh-Hans-CN"}));
    environment.set("LANGUAGE", nullptr);
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en-GB"}));
    environment.set("LC_ALL", "C");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en"}));

    Locale::setPreferredLanguagesOverride(std::vector<std::string>{"he-IL", "en"});
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"he-IL", "en"}));
    Locale::setPreferredLanguagesOverride(std::nullopt);
}

}  // namespace
