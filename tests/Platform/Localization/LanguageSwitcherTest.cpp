/*
 * Tests the shared language switcher against a temporary resource bundle. The bundle holds an
 * English table, a partial Arabic one and a French one that does not parse, and user defaults are
 * kept in a second temporary directory. relaunch reloads the defaults from disk and resets the
 * switcher, so a test can see what a choice made in one run does at the next launch. Each test
 * starts from a reset switcher, so its first setDefaultLanguage call acts as a first run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "tests/support/TempDir.h"

namespace {

using platform::foundation::UserDefaults;
using platform::localization::LanguageSwitcher;

class LanguageSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("en.lproj/Localizable.strings", "\"Close\" = \"Close\";\n\"Only main\" = \"Main\";\n");
        // The Arabic table lacks "Only main", so lookups of that key in Arabic show what happens
        // when a language's own table misses a key.
        write("ar.lproj/Localizable.strings", "\"Close\" = \"إغلاق\";\n");
        // Not strings syntax, so the French table fails to parse.
        write("fr.lproj/Localizable.strings", "this is not a strings file");
        platform::foundation::Bundle::configureMain("com.example.app", resources_.path());
        UserDefaults::configure(data_.path(), "com.example.app");
        LanguageSwitcher::shared().reset();
    }

    void write(const std::string& relative, const std::string& contents) {
        const auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The .lproj folder is created first because the stream opens only the file, not missing
        // folders.
        std::ofstream(path) << contents;
    }

    // A new process on the same data: user defaults read back from disk, switcher state gone.
    void relaunch() {
        UserDefaults::configure(data_.path(), "com.example.app");
        LanguageSwitcher::shared().reset();
    }

    pravix::test::TempDir resources_;
    pravix::test::TempDir data_;
};

TEST_F(LanguageSwitcherTest, TheDefaultIsSelectedOnTheFirstRunOnly) {
    auto& switcher = LanguageSwitcher::shared();
    // Nothing is stored on a first run, so the default becomes current and is written under
    // selectedLanguageKey.
    switcher.setDefaultLanguage("en");
    EXPECT_EQ(switcher.currentLanguage(), "en");
    EXPECT_EQ(UserDefaults::standard().stringForKey(LanguageSwitcher::selectedLanguageKey), "en");

    switcher.setLanguage("ar");
    relaunch();
    // The stored "ar" survives the relaunch and wins over the default given again.
    LanguageSwitcher::shared().setDefaultLanguage("en");
    EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), "ar");
    EXPECT_EQ(LanguageSwitcher::shared().localizedString("Close"), "إغلاق");
}

// A language chosen in an earlier run keeps its direction: the screens of the next run are made
// after the choice too. Only a right-to-left choice forces anything at launch.
TEST_F(LanguageSwitcherTest, ARightToLeftChoiceOfAnEarlierRunLaysOutTheNextRunsScreens) {
    using platform::localization::SemanticContentAttribute;
    struct Case {
        const char* stored;
        SemanticContentAttribute direction;
    };
    // he has no folder in this bundle yet is still forced right-to-left, so the direction depends
    // on the code, not on a table.
    for (const Case& c : {Case{"ar", SemanticContentAttribute::ForceRightToLeft},
                          Case{"he", SemanticContentAttribute::ForceRightToLeft},
                          Case{"fr", SemanticContentAttribute::Unspecified}}) {
        SCOPED_TRACE(c.stored);
        LanguageSwitcher::shared().setLanguage(c.stored);
        relaunch();
        LanguageSwitcher::shared().setDefaultLanguage("en");
        EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), c.direction);
    }
}

TEST_F(LanguageSwitcherTest, UnknownCodesSelectEnglish) {
    auto& switcher = LanguageSwitcher::shared();
    // An unknown default code falls back to en.
    switcher.setDefaultLanguage("klingon");
    EXPECT_EQ(switcher.defaultLanguage(), "en");
    // zh-Hans has no folder but is kept, so whether a code is known does not depend on the bundle;
    // xx-YY is replaced by en.
    switcher.setLanguage("zh-Hans");
    EXPECT_EQ(switcher.currentLanguage(), "zh-Hans");
    switcher.setLanguage("xx-YY");
    EXPECT_EQ(switcher.currentLanguage(), "en");
    EXPECT_TRUE(LanguageSwitcher::isRightToLeft("he"));
    EXPECT_FALSE(LanguageSwitcher::isRightToLeft("de"));
}

TEST_F(LanguageSwitcherTest, LookupFallsBackToTheMainTableOnlyWithoutAFolder) {
    auto& switcher = LanguageSwitcher::shared();
    switcher.setDefaultLanguage("en");
    struct Case {
        std::string language;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"en", "Only main", "Main"},
        {"ar", "Only main", "Only main"},  // the language's own table lacks it: the key
        {"de", "Only main", "Main"},       // no folder: the main table
        {"fr", "Close", "Close"},          // an unreadable table translates nothing
    };
    for (const auto& c : cases) {
        // The same switcher changes language for each case, so every lookup uses the table, or the
        // fallback, of that case's language.
        switcher.setLanguage(c.language);
        EXPECT_EQ(switcher.localizedString(c.key), c.expected) << c.language << " " << c.key;
    }
}

}  // namespace
