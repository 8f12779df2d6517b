// The language picker and the pages show each language by its own name, in its own script; the
// fonts installed with the app must have every glyph of them, and of the emoji the share text uses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Desktop/TextPainter.h"
#include "Platform/Localization/LanguageSwitcher.h"

namespace pravix::desktop {
namespace {

// Every language the app can switch to, by the name its speakers give it.
const std::vector<std::pair<std::string, std::string>> kLanguageNames = {
    {"en", "English"},
    {"en-GB", "English (UK)"},
    {"en-AU", "English (Australia)"},
    {"en-IN", "English (India)"},
    {"ar", "العربية"},
    {"bg", "Български"},
    {"bn", "বাংলা"},
    {"ca", "Català"},
    {"cs", "Čeština"},
    {"da", "Dansk"},
    {"de", "Deutsch"},
    {"el", "Ελληνικά"},
    {"es", "Español"},
    {"es-419", "Español (Latinoamérica)"},
    {"es-MX", "Español (México)"},
    {"fa", "فارسی"},
    {"fi", "Suomi"},
    {"fil", "Filipino"},
    {"fr", "Français"},
    {"fr-CA", "Français (Canada)"},
    {"gu", "ગુજરાતી"},
    {"he", "עברית"},
    {"hi", "हिन्दी"},
    {"hr", "Hrvatski"},
    {"hu", "Magyar"},
    {"id", "Bahasa Indonesia"},
    {"it", "Italiano"},
    {"ja", "日本語"},
    {"kn", "ಕನ್ನಡ"},
    {"ko", "한국어"},
    {"ml", "മലയാളം"},
    {"mr", "मराठी"},
    {"ms", "Bahasa Melayu"},
    {"nb", "Norsk bokmål"},
    {"nl", "Nederlands"},
    {"pa", "ਪੰਜਾਬੀ"},
    {"pl", "Polski"},
    {"pt", "Português"},
    {"pt-BR", "Português (Brasil)"},
    {"pt-PT", "Português (Portugal)"},
    {"ro", "Română"},
    {"ru", "Русский"},
    {"sk", "Slovenčina"},
    {"sv", "Svenska"},
    {"sw", "Kiswahili"},
    {"ta", "தமிழ்"},
    {"te", "తెలుగు"},
    {"th", "ไทย"},
    {"tr", "Türkçe"},
    {"uk", "Українська"},
    {"ur", "اردو"},
    {"vi", "Tiếng Việt"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
    {"zh-HK", "繁體中文（香港）"},
};

TEST(LanguageNamesTest, EveryLanguageNameIsDrawnWithoutMissingGlyphs)
{
    const TextStyle label;  // the system font, as the picker's rows use
    for (const auto& [code, name] : kLanguageNames) {
        EXPECT_TRUE(platform::localization::LanguageSwitcher::isKnownLanguage(code)) << code;
        EXPECT_EQ(TextPainter::missingGlyphs(name, label), 0) << code << ": " << name;
    }
}

TEST(LanguageNamesTest, TheShareTextsEmojiHasAGlyph)
{
    // The sparkles of the image share text, and a face as pages use them.
    EXPECT_EQ(TextPainter::missingGlyphs("Crafted just for you!\u2728 \n", TextStyle{}), 0);
    EXPECT_EQ(TextPainter::missingGlyphs("\U0001F600", TextStyle{}), 0);
}

TEST(LanguageNamesTest, ACharacterNoFontHasIsCounted)
{
    // A private-use code point: no font has it, so the count is not blind.
    EXPECT_EQ(TextPainter::missingGlyphs("a\U0010FFFDb", TextStyle{}), 1);
}

}  // namespace
}  // namespace pravix::desktop
