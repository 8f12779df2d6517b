/*
 * Tests startupWarnings, which takes launch options that carry a bundle identifier and reads the
 * key file path from the app configuration. Also tests prepareDataDirectory, which returns an
 * empty string on success and otherwise a message. The fixture writes a valid 32-byte key before
 * each test, so only the condition under test can raise a warning. The parameterised suite
 * rewrites that key at each size. Keys of 16, 24 and 32 bytes pass; any other size, or a missing
 * file, yields exactly one warning that names both the path and the setting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/StartupChecks.h"
#include "Pravix/Shell/Variants.h"
#include "tests/Pravix/Shell/ShellFixture.h"
#include "tests/support/CaseNames.h"

namespace pravix {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class StartupChecksTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        useKeyOfSize(32);
    }

    // Points the "keyFilePath" setting at a key of `size` bytes, or at a missing file.
    void useKeyOfSize(std::optional<std::size_t> size) {
        AppConfig config;
        // The key sits in the test's own resources folder, so each test gets a fresh path.
        config.keyFilePath = (resources() / "configured-key.pem").string();
        // The file is removed first so that the nullopt case finds no file, even after an earlier
        // write in the same test.
        std::filesystem::remove(config.keyFilePath);
        if (size) {
            // Only the byte count matters to the check, so every byte is the same letter.
            std::ofstream(config.keyFilePath, std::ios::binary) << std::string(*size, 'k');
        }
        // The whole configuration is replaced by one that holds only this path.
        setAppConfig(config);
    }

    static LaunchOptions variant(const std::string& bundleIdentifier) {
        LaunchOptions options;
        options.bundleIdentifier = bundleIdentifier;
        return options;
    }
};

TEST_F(StartupChecksTest, KnownVariantsAndAGoodKeyGiveNoWarning) {
    // Each identifier in the variant list must pass without any warning.
    for (const char* identifier : variants::all) {
        EXPECT_THAT(startupWarnings(variant(identifier)), IsEmpty()) << identifier;
    }
    // Suffixes the app removes, and the identifier only the settings rows compare, are known too.
    EXPECT_THAT(startupWarnings(variant("com.dovrel.halbrin.watchkitapp")), IsEmpty());
    EXPECT_THAT(startupWarnings(variant("com.dovrel.fenwoth")), IsEmpty());
}

TEST_F(StartupChecksTest, AnUnknownBundleIdentifierListsTheVariants) {
    // A trailing space and a bare last segment are both refused, so an identifier must match a
    // variant exactly to be accepted.
    for (const std::string identifier : {"com.example.other", "com.dovrel.tessaly ", "tessaly"}) {
        // The single warning quotes the identifier and lists the known variants, with tessaly and
        // brimwell written next to each other and separated by a comma.
        EXPECT_THAT(startupWarnings(variant(identifier)),
                    ElementsAre(AllOf(HasSubstr("\"" + identifier + "\" is no variant"), HasSubstr("default"),
                                      HasSubstr("com.dovrel.tessaly, com.dovrel.brimwell"),
                                      HasSubstr("com.dovrel.ruxmoor"), HasSubstr("com.dovrel.fenwoth"))))
            << identifier;
    }
}

struct KeyCase {
    std::optional<std::size_t> size;  // none: no file where the setting points
    std::string warning;              // empty: none
};

class StartupKeyCheckTest : public StartupChecksTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StartupKeyCheckTest, TellsAKeyTheCipherCannotUse) {
    useKeyOfSize(GetParam().size);
    const auto warnings = startupWarnings(variant(variants::tessaly));
    if (GetParam().warning.empty()) {
        EXPECT_THAT(warnings, IsEmpty());
        return;
    }
    EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr(appConfig().keyFilePath), HasSubstr(GetParam().warning),
                                            HasSubstr("\"keyFilePath\""))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartupKeyCheckTest,
                         ::testing::Values(KeyCase{16, ""}, KeyCase{24, ""}, KeyCase{32, ""},
                                           KeyCase{0, "holds 0 bytes"}, KeyCase{20, "holds 20 bytes"},
                                           KeyCase{33, "holds 33 bytes"}, KeyCase{std::nullopt, "cannot be read"}),
                         test::namedBy([](const KeyCase& c) {
                             // Instances are named Bytes16, Bytes0 and so on, or Missing, so a
                             // failure shows which size was tested.
                             return c.size ? "Bytes" + std::to_string(*c.size) : std::string("Missing");
                         }));

TEST_F(StartupChecksTest, TheDataFolderIsMadeWhenMissing) {
    const auto folder = resources() / "a" / "b" / "data";
    // Three missing levels are made in one call, and success is the empty string.
    EXPECT_EQ(prepareDataDirectory(folder), "");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(prepareDataDirectory(folder), "") << "an existing folder is fine";
}

TEST_F(StartupChecksTest, ADataFolderThatCannotBeUsedIsRefused) {
    const auto file = resources() / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_THAT(prepareDataDirectory(file), HasSubstr("is not a folder"));
    // A path below a plain file cannot be made, and it gets a different message from a path that
    // exists but is not a folder.
    EXPECT_THAT(prepareDataDirectory(file / "below"), HasSubstr("cannot be made"));
    // An empty path is refused before any filesystem work is reported.
    EXPECT_THAT(prepareDataDirectory(""), HasSubstr("must not be empty"));
}

}  // namespace
}  // namespace pravix
