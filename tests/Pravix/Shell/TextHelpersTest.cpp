/*
 * Tests four shell text helpers. javaScriptEscaped escapes text for a script, bridgePayloadData
 * takes a percent-encoded payload out of a bridge URL, jsonDictionary parses text that must be a
 * JSON object, and localizedText looks a key up through the language switcher. The helpers report
 * through the console, so ConsoleCapture collects the lines and several expectations fix them
 * exactly. The localized text suite builds its own bundle over a temporary folder and resets the
 * switcher before each test, with English as the default language.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Pravix/Shell/TextHelpers.h"
#include "tests/support/TempDir.h"

namespace {

using platform::foundation::ConsoleCapture;
using pravix::bridgePayloadData;
using pravix::javaScriptEscaped;
using pravix::jsonDictionary;
using pravix::localizedText;

// Byte payloads are compared as strings so that a failure prints readable text.
std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(JavaScriptEscaped, EscapesInTheFixedOrder) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // The expected values are C++ literals, so each doubled backslash is one character. For
    // example, "a\\nb" is four characters long and its escaped form is five.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a\\nb", "a\\\\nb"},  // backslash and n: the backslash doubles, the n stays
        {"a\nb", "a\\nb"},     // a real line feed
        {"say \"hi\"", "say \\\"hi\\\""},
        {"it's", "it\\'s"},
        {"\r\t", "\\r\\t"},
        {"\\\"", "\\\\\\\""},  // backslash first, so the quote's new backslash is not doubled
        {"", ""},
        {"<é/>", "<é/>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(javaScriptEscaped(c.input), c.expected) << c.input;
    }
}

TEST(BridgePayloadData, TakesThePieceAfterTheSeparatorAndDecodesIt) {
    struct Case {
        std::string separator;
        std::string url;
        std::string expected;
    };
    // The payload stops at the next separator, and '+' is decoded only when written as %2B. A bad
    // escape or invalid UTF-8 gives an empty payload rather than partial text.
    const std::vector<Case> cases = {
        {"copy/", "https://bridge/copy/%7B%22prompt%22%3A%22a%20cat%22%7D", "{\"prompt\":\"a cat\"}"},
        {"copy/", "https://bridge/copy/%7B%22p%22%3A%221%2B1%22%7D", "{\"p\":\"1+1\"}"},  // encoded plus
        {"copy/", "https://bridge/copy/a+b", "a+b"},                                      // plain plus stays
        {"copy/", "https://bridge/copy/first/copy/second", "first/"},                     // between two
        {"copy/", "https://bridge/copy/", ""},
        {"copy/", "https://bridge/copy/100%", ""},     // bad escape: empty
        {"copy/", "https://bridge/copy/%FF%FE", ""},   // not UTF-8: empty
        {"copy/", "https://bridge/show-toast/x", ""},  // separator absent: no payload
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(text(bridgePayloadData(c.separator, c.url)), c.expected) << c.url;
        // Every call prints exactly one line with the decoded text, even when that text is empty,
        // so the failure cases print the bare prefix.
        EXPECT_EQ(console.lines(), std::vector<std::string>{"decodedDataString: " + c.expected}) << c.url;
    }
}

TEST(JsonDictionary, GivesObjectsOnly) {
    ConsoleCapture console;
    const auto empty = jsonDictionary("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->is_object());
    EXPECT_TRUE(empty->empty());

    const auto full = jsonDictionary(R"({"a":1,"b":[true,null],"c":{"d":"e"}})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ((*full)["a"], 1);
    EXPECT_EQ((*full)["c"]["d"], "e");
    // Successful parses print nothing.
    EXPECT_TRUE(console.lines().empty());

    // Valid JSON that is not an object prints the fixed "bad json" line.
    for (const std::string notObject : {"[1,2]", "42", "\"text\"", "true", "null"}) {
        console.clear();
        EXPECT_FALSE(jsonDictionary(notObject).has_value()) << notObject;
        EXPECT_EQ(console.lines(), std::vector<std::string>{"bad json"}) << notObject;
    }
    // Text that does not parse also prints one line, but a different one, which separates parse
    // errors from type errors.
    for (const std::string broken : {"", "{", "not json", "{\"a\":}"}) {
        console.clear();
        EXPECT_FALSE(jsonDictionary(broken).has_value()) << broken;
        ASSERT_EQ(console.lines().size(), 1u) << broken;
        EXPECT_NE(console.lines()[0], "bad json") << broken;
    }
}

// Resources with an English main table and a French table; German has no folder of its own.
class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("en.lproj/Localizable.strings",
              "/* main table */\n"
              "\"greeting\" = \"Hello\";\n"
              "\"spaced\" = \"two%20words\";\n"
              "\"broken\" = \"100% sure\";\n"
              "\"quoted\" = \"Quoted\";\n");
        write("fr.lproj/Localizable.strings", "\"greeting\" = \"Bonjour\";\n");
        // Defaults are cleared so that no language stored by an earlier test carries over.
        platform::foundation::UserDefaults::configureVolatile();
        platform::foundation::Bundle::configureMain("com.dovrel.tessaly", resources_.path());
        platform::localization::LanguageSwitcher::shared().reset();
        // English is the default, and its table is the one the lookups fall back to for "de" and
        // "xx".
        platform::localization::LanguageSwitcher::shared().setDefaultLanguage("en");
    }

    void write(const std::string& relative, const std::string& contents) {
        const auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << contents;
    }

    pravix::test::TempDir resources_;
};

TEST_F(LocalizedTextTest, LooksUpStripsAndDecodes) {
    struct Case {
        std::string language;
        std::string input;
        std::string expected;
    };
    // Taken together, the cases show the order of steps: the "&quot" markers are removed from the
    // input, the result is looked up in the chosen language's table, and the outcome is
    // percent-decoded. When decoding fails, the stripped key is returned instead.
    const std::vector<Case> cases = {
        {"en", "greeting", "Hello"},
        {"en", "missing key", "missing key"},
        {"en", "&quot;greeting&quot;", ";greeting;"},  // only the five characters go
        {"en", "&quotquoted&quot", "Quoted"},
        {"en", "spaced", "two words"},
        {"en", "broken", "broken"},  // the translation does not decode: the stripped key
        {"en", "a%2Bb", "a+b"},      // an untranslated key is decoded too
        {"fr", "greeting", "Bonjour"},
        {"fr", "spaced", "spaced"},  // the language's own table has no entry: the key
        {"de", "greeting", "Hello"},  // no folder for the language: the main table
        {"xx", "greeting", "Hello"},  // unknown code selects English
    };
    for (const auto& c : cases) {
        // The language is set before each lookup, replacing the previous case's language.
        platform::localization::LanguageSwitcher::shared().setLanguage(c.language);
        EXPECT_EQ(localizedText(c.input), c.expected) << c.language << " " << c.input;
    }
}

}  // namespace
