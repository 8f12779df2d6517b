#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/Variants.h"
#include "tests/support/TempDir.h"

namespace {

using pravix::AppConfig;
using pravix::parseAppConfig;

TEST(AppConfig, DefaultsFollowTheVariantTables) {
    const AppConfig config;
    // Eleven variants with an own App Store id, all distinct, plus a default; all ten digits.
    std::set<std::string> ids;
    for (const auto& [key, id] : config.appStoreIds) {
        EXPECT_EQ(id.size(), 10u) << key;
        ids.insert(id);
    }
    EXPECT_EQ(config.appStoreIds.size(), 12u);
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_TRUE(config.appStoreIds.contains("default"));
    EXPECT_FALSE(config.appStoreIds.contains(pravix::variants::ebbrand));

    // Ads: two variants share one entry, one variant's application id is its interstitial unit,
    // only one variant has a rewarded unit, and the recipe variant has no ads.
    EXPECT_EQ(config.adApplicationIds.at(pravix::variants::quenfor), config.adApplicationIds.at(pravix::variants::morrant));
    EXPECT_EQ(config.interstitialUnitIds.at(pravix::variants::quenfor),
              config.interstitialUnitIds.at(pravix::variants::morrant));
    EXPECT_EQ(config.adApplicationIds.at(pravix::variants::wuldane),
              config.interstitialUnitIds.at(pravix::variants::wuldane));
    EXPECT_EQ(config.rewardedUnitIds.size(), 1u);
    EXPECT_TRUE(config.rewardedUnitIds.contains(pravix::variants::ostvig));
    EXPECT_FALSE(config.adApplicationIds.contains(pravix::variants::halbrin));
    EXPECT_EQ(config.adApplicationIds.size(), 10u);
    EXPECT_TRUE(config.generationAccessKey.empty());
}

TEST(AppConfig, FileOverridesKnownKeysAndReportsTheRest) {
    const auto load = parseAppConfig(R"({
        "bridgeHost": "bridge.example",
        "tokenBaseURL": "http://127.0.0.1:8080/",
        "generationAccessKey": "k",
        "appStoreIds": {"default": "2000000000"},
        "adTestDeviceIdentifiers": ["A", "B"],
        "colour": "blue",
        "storiesHost": 7,
        "onboardingBaseURL": "http://127.0.0.1:8080/path"
    })");
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(load.config.bridgeHost, "bridge.example");
    EXPECT_EQ(load.config.tokenBaseURL, "http://127.0.0.1:8080");  // trailing "/" dropped
    EXPECT_EQ(load.config.generationAccessKey, "k");
    EXPECT_EQ(load.config.appStoreIds, (std::map<std::string, std::string>{{"default", "2000000000"}}));
    EXPECT_EQ(load.config.adTestDeviceIdentifiers, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(load.config.storiesHost, AppConfig().storiesHost);
    EXPECT_EQ(load.config.onboardingBaseURL, AppConfig().onboardingBaseURL);
    ASSERT_EQ(load.warnings.size(), 3u);
    EXPECT_NE(load.warnings[0].find("\"colour\""), std::string::npos);
    EXPECT_NE(load.warnings[1].find("\"onboardingBaseURL\""), std::string::npos);
    EXPECT_NE(load.warnings[2].find("\"storiesHost\""), std::string::npos);
}

TEST(AppConfig, BaseURLsAreSchemeHostAndPort) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"https://token.example", true}, {"http://127.0.0.1:65535", true}, {"https://a.b/", true},
        {"ftp://token.example", false},  {"token.example", false},         {"https://a.b/x", false},
        {"https://a.b?q=1", false},      {"https://", false},              {"https://a.b:port", false},
    };
    for (const auto& c : cases) {
        const auto load = parseAppConfig(R"({"tokenBaseURL": ")" + c.url + R"("})");
        EXPECT_EQ(load.warnings.empty(), c.accepted) << c.url;
    }
    // A long host is read like a short one (the check once ran out of stack on such a host).
    const std::string host(100000, 'a');
    EXPECT_EQ(parseAppConfig(R"({"tokenBaseURL": "https://)" + host + R"(:8443/"})").config.tokenBaseURL,
              "https://" + host + ":8443");
    EXPECT_EQ(parseAppConfig(R"({"tokenBaseURL": "https://)" + host + R"(/x"})").warnings.size(), 1u);
}

TEST(AppConfig, SignInAndDocumentDatabaseSettings) {
    struct Case {
        std::string json;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {R"({"googleSignInIssuer": "https://accounts.example/oidc"})", true},
        {R"({"appleSignInIssuer": "http://127.0.0.1:47311/oidc/apple"})", true},
        {R"({"appleSignInIssuer": "http://id.example.org"})", false},  // plain http to another machine
        {R"({"googleSignInIssuer": ""})", false},
        {R"({"appleCredentialStateURL": ""})", true},
        {R"({"appleCredentialStateURL": "http://localhost:8/state"})", true},
        {R"({"appleCredentialStateURL": "ftp://x/state"})", false},
        {R"({"googleSignInClientId": "app.client"})", true},
        {R"({"documentDatabaseURL": "postgresql://user:secret@db.example/profiles"})", true},
        {R"({"documentDatabaseURL": "postgres:///profiles?host=/run/postgresql"})", true},
        {R"({"documentDatabaseURL": "mysql://db.example/profiles"})", false},
        {R"({"signInFollowsAuthorizationURL": true})", true},
        {R"({"signInFollowsAuthorizationURL": "yes"})", false},
    };
    for (const auto& c : cases) {
        const auto load = parseAppConfig(c.json);
        EXPECT_EQ(load.warnings.empty(), c.accepted) << c.json;
    }
    const AppConfig defaults;
    EXPECT_TRUE(defaults.documentDatabaseURL.empty());
    EXPECT_TRUE(defaults.appleSignInClientId.empty());
    EXPECT_TRUE(defaults.googleSignInClientId.empty());
    EXPECT_FALSE(defaults.signInFollowsAuthorizationURL);
}

TEST(AppConfig, UnusableFilesAreErrors) {
    EXPECT_FALSE(parseAppConfig("not json").ok());
    EXPECT_FALSE(parseAppConfig("[1]").ok());
    EXPECT_FALSE(pravix::loadAppConfigFile("/nonexistent/pravix.json").ok());

    pravix::test::TempDir dir;
    const auto path = (dir.path() / "config.json").string();
    std::ofstream(path) << R"({"signUpHost": "signup.example"})";
    const auto load = pravix::loadAppConfigFile(path);
    ASSERT_TRUE(load.ok());
    EXPECT_EQ(load.config.signUpHost, "signup.example");
}

}  // namespace

namespace {

// Each file that cannot be used says why, in words about the file rather than about its contents.
TEST(AppConfig, AFileThatCannotBeUsedSaysWhy) {
    pravix::test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder.json");
    std::ofstream(dir.path() / "broken.json") << "{";
    struct Case {
        std::string name;
        std::string path;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a folder", (dir.path() / "folder.json").string(), "folder.json is a folder, not a configuration file"},
        {"a missing file", (dir.path() / "missing.json").string(),
         "cannot read " + (dir.path() / "missing.json").string() + ": No such file or directory"},
        {"a file below a file", (dir.path() / "broken.json" / "x.json").string(), ": Not a directory"},
        {"broken JSON", (dir.path() / "broken.json").string(), "broken.json: the configuration is not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto load = pravix::loadAppConfigFile(c.path);
        EXPECT_FALSE(load.ok()) << c.name;
        EXPECT_NE(load.error.find(c.said), std::string::npos) << c.name << ": " << load.error;
    }
}

}  // namespace
