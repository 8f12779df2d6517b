/*
 * Tests isTrustedCommandSender, which accepts a page either as a file URL inside the main bundle's
 * resources folder or as an https URL matching the configured bridge host and port. SetUp points
 * the main bundle at a temporary folder and sets a bridge host. TearDown restores an empty
 * AppConfig and bundle, because both are process-wide. The cases show that path escapes, sibling
 * folders, foreign hosts, http, wrong ports and hosts that only contain the bridge host are all
 * refused.
 */
#include "Pravix/Bridge/CommandSender.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Pravix/Shell/AppConfig.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

using platform::foundation::Bundle;
using platform::foundation::URL;

class CommandSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Creates the Pages folder under the temporary resources folder, which the cases below
        // address.
        std::filesystem::create_directories(resources.path() / "Pages");
        Bundle::configureMain("com.dovrel.tessaly", resources.path());
        AppConfig config;
        config.bridgeHost = "bridge.example";
        setAppConfig(config);
    }
    void TearDown() override {
        setAppConfig(AppConfig{});
        Bundle::configureMain(std::nullopt, {});
    }

    // The parsed optional is passed straight through, so text that fails to parse reaches the
    // check as nullopt.
    bool trusted(const std::string& text) { return isTrustedCommandSender(URL::fromString(text)); }
    std::string fileURL(const std::filesystem::path& path) { return URL::fileURLWithPath(path).absoluteString(); }

    test::TempDir resources;
};

TEST_F(CommandSenderTest, TrustsTheAppsResourcePagesAndTheBridgeHostOverHttpsOnly) {
    const auto root = resources.path();
    struct Case {
        std::string page;
        bool trusted;
    };
    const Case cases[] = {
        {fileURL(root / "Pages" / "anime-pixmo-prompt.html") + "?appname=x", true},
        {fileURL(root / "home.html"), true},
        {"file://localhost" + URL::fileURLWithPath(root / "home.html").path(), true},
        {fileURL(root / "Pages" / ".." / ".." / "outside.html"), false},
        {fileURL(root.parent_path() / (root.filename().string() + "-evil") / "home.html"), false},
        {fileURL(root), false},
        {fileURL("/etc/passwd"), false},
        {"file://otherhost" + URL::fileURLWithPath(root / "home.html").path(), false},
        {"https://bridge.example/wellness/terms.php?x=1", true},
        {"https://BRIDGE.example/page", true},
        {"https://bridge.example:8443/page", false},
        {"http://bridge.example/page", false},
        {"https://evil.example/?u=bridge.example", false},
        {"https://bridge.example.evil.example/", false},
        {"about:blank", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trusted(c.page), c.trusted) << c.page;
    }
    // No URL at all is refused.
    EXPECT_FALSE(isTrustedCommandSender(std::nullopt));
}

TEST_F(CommandSenderTest, ABridgeHostWithAPortMustMatchThePort) {
    AppConfig config;
    // A configured port must appear exactly: a bare host or :443 does not stand in for 8443, and
    // http is refused even on the right port.
    config.bridgeHost = "127.0.0.1:8443";
    setAppConfig(config);
    EXPECT_TRUE(trusted("https://127.0.0.1:8443/page"));
    EXPECT_FALSE(trusted("https://127.0.0.1:9000/page"));
    EXPECT_FALSE(trusted("https://127.0.0.1/page"));
    EXPECT_FALSE(trusted("https://127.0.0.1:443/page"));
    EXPECT_FALSE(trusted("http://127.0.0.1:8443/page"));

    // Bracketed IPv6 hosts are matched with their port in the same way.
    config.bridgeHost = "[::1]:8443";
    setAppConfig(config);
    EXPECT_TRUE(trusted("https://[::1]:8443/page"));
    EXPECT_FALSE(trusted("https://[::1]/page"));
}

TEST_F(CommandSenderTest, ABridgeHostWithoutAPortMeansHttpsOnPort443) {
    EXPECT_TRUE(trusted("https://bridge.example/page"));
    // Without a configured port, an explicit :443 counts the same as no port; any other port, or
    // http on any port, is refused.
    EXPECT_TRUE(trusted("https://bridge.example:443/page"));
    for (const char* page : {"https://bridge.example:9443/page", "https://bridge.example:8443/", "https://bridge.example:80/",
                             "http://bridge.example:443/", "http://bridge.example/"}) {
        EXPECT_FALSE(trusted(page)) << page;
    }
}

TEST_F(CommandSenderTest, NoResourcesFolderTrustsNoFilePage) {
    // An empty resources path makes every file URL fail, even one that lies inside the temporary
    // folder.
    Bundle::configureMain("com.dovrel.tessaly", {});
    EXPECT_FALSE(trusted(fileURL(resources.path() / "home.html")));
}

}  // namespace
}  // namespace pravix
