#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Pravix/Shell/LaunchOptions.h"

namespace {

using pravix::parseLaunchOptions;

TEST(LaunchOptions, DefaultsAndEveryOption) {
    const auto defaults = parseLaunchOptions({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults.options.bundleIdentifier, "com.dovrel.tessaly");
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_FALSE(defaults.options.exitAfterSeconds.has_value());
    EXPECT_FALSE(defaults.options.configFile.has_value());
    EXPECT_EQ(defaults.options.resourcesDirectory, std::filesystem::path(PRAVIX_RESOURCES_DIR));
    EXPECT_EQ(defaults.options.dataDirectory, pravix::defaultDataRoot() / "com.dovrel.tessaly");
    EXPECT_TRUE(defaults.options.storedDefaults.empty());

    const auto all = parseLaunchOptions({"--bundle-id", "com.dovrel.halbrin", "--data-dir", "/tmp/d", "--resources",
                                         "/tmp/r", "--config", "/tmp/c.json", "--headless", "--exit-after", "2.5"});
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.options.bundleIdentifier, "com.dovrel.halbrin");
    EXPECT_EQ(all.options.dataDirectory, "/tmp/d");
    EXPECT_EQ(all.options.resourcesDirectory, "/tmp/r");
    EXPECT_EQ(all.options.configFile, std::filesystem::path("/tmp/c.json"));
    EXPECT_TRUE(all.options.headless);
    EXPECT_EQ(all.options.exitAfterSeconds, 2.5);

    EXPECT_TRUE(parseLaunchOptions({"--help"}).options.showHelp);

    const auto stored = parseLaunchOptions({"--set-default", "selected_language=en", "--set-default", "k=a=b",
                                            "--set-default", "empty="});
    ASSERT_TRUE(stored.ok()) << stored.error;
    using Stored = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(stored.options.storedDefaults, (Stored{{"selected_language", "en"}, {"k", "a=b"}, {"empty", ""}}));
}

TEST(LaunchOptions, EachVariantKeepsItsOwnDataUnderTheDefaultFolder) {
    const auto recipes = parseLaunchOptions({"--bundle-id", "com.dovrel.halbrin"});
    const auto images = parseLaunchOptions({"--bundle-id", "com.dovrel.ebbrand"});
    EXPECT_EQ(recipes.options.dataDirectory, pravix::defaultDataRoot() / "com.dovrel.halbrin");
    EXPECT_EQ(images.options.dataDirectory, pravix::defaultDataRoot() / "com.dovrel.ebbrand");
    // Whatever the identifier, the folder stays directly under the default one.
    for (const std::string identifier : {"../../etc", "..", ".", "a/b"}) {
        const auto folder = parseLaunchOptions({"--bundle-id", identifier}).options.dataDirectory;
        EXPECT_EQ(folder.parent_path(), pravix::defaultDataRoot()) << identifier;
        EXPECT_NE(folder.filename(), "..") << identifier;
        EXPECT_NE(folder.filename(), ".") << identifier;
    }
}

TEST(LaunchOptions, BadCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bundle-id"}, {"--bundle-id", ""}, {"--exit-after", "soon"}, {"--exit-after", "-1"},
        {"--exit-after", "nan"}, {"--frobnicate"}, {"--config"}, {"--data-dir", ""}, {"--resources", ""},
        {"--config", ""}, {"--set-default"}, {"--set-default", "novalue"}, {"--set-default", "=text"},
    };
    for (const auto& arguments : cases) {
        EXPECT_FALSE(parseLaunchOptions(arguments).ok()) << arguments.front();
    }
}

TEST(LaunchOptions, DataDirectoryFollowsXdg) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(pravix::defaultDataRoot(), "/xdg/data/pravix");
    EXPECT_EQ(pravix::defaultDataDirectory("com.dovrel.tessaly"), "/xdg/data/pravix/com.dovrel.tessaly");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    EXPECT_NE(pravix::defaultDataRoot(), "relative/pravix");
    if (saved) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
