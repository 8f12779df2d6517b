#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Ads/MobileAds.h"
#include "Platform/Firebase/FirebaseApp.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Pravix/Features/ApiClient.h"
#include "Pravix/Shell/AppClasses.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/SceneDelegate.h"
#include "ShellFixture.h"

namespace {

namespace uikit = platform::uikit;
using platform::foundation::ConsoleCapture;
using platform::net::TestResponse;
using platform::net::TestServer;

constexpr const char* kDevice = "0A1B2C3D-0000-4000-8000-123456789ABC";

class LaunchTest : public pravix::test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        platform::foundation::Device::current().setIdentifierForVendor(kDevice);
        pravix::AppConfig config;
        config.tokenBaseURL = server_.baseURL();
        pravix::setAppConfig(config);
        server_.route(pravix::ApiClient::tokenPath, TestResponse::json(200, R"({"status":"ok","token":"tok-123"})"));
    }

    // The launch sequence alone, as the application runs it first.
    void launchSequence() {
        app_ = std::make_shared<pravix::AppDelegate>();
        EXPECT_TRUE(app_->applicationDidFinishLaunchingWithOptions(uikit::UIApplication::shared(), {}));
    }

    // Runs the loop until the token request has been answered and its completion has run, so that
    // no answer is left in flight for a later test to see.
    void awaitToken(const ConsoleCapture& console) {
        platform::dispatch::MainQueue::shared().runUntil(
            [&] {
                for (const auto& line : console.lines()) {
                    if (line.rfind("Success with data: ", 0) == 0 || line.rfind("Error: ", 0) == 0) {
                        return true;
                    }
                }
                return false;
            },
            10);
    }

    TestServer server_;
    std::shared_ptr<pravix::AppDelegate> app_;
};

TEST_F(LaunchTest, SequenceSetsStateAndRequestsTheToken) {
    ConsoleCapture console;
    launchSequence();
    EXPECT_TRUE(platform::firebase::FirebaseApp::isConfigured());
    EXPECT_TRUE(pravix::refreshFlag);
    EXPECT_EQ(defaults().objectForKey("loadcount"), platform::foundation::PropertyList(std::int64_t{1}));
    EXPECT_EQ(platform::localization::LanguageSwitcher::shared().currentLanguage(), "en");
    EXPECT_FALSE(pravix::launchToken.has_value());  // the answer comes later

    awaitToken(console);
    EXPECT_EQ(pravix::launchToken, "tok-123");
    EXPECT_EQ(console.lines(), std::vector<std::string>{
                                   "Success with data: TokenResponse(status: \"ok\", token: <redacted, 7 characters>), " +
                                   std::string(kDevice)});
    ASSERT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server_.requests().front().bodyText()),
              nlohmann::json({{"ispremium", true}, {"operation", "login"}, {"username", kDevice}}));
}

TEST_F(LaunchTest, CounterGrowsByOneAndSaturates) {
    struct Case {
        std::optional<platform::foundation::PropertyList> stored;
        std::int64_t expected;
    };
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases = {
        {std::nullopt, 1},
        {platform::foundation::PropertyList(std::int64_t{7}), 8},
        {platform::foundation::PropertyList(std::int64_t{1}), 2},
        {platform::foundation::PropertyList("seven"), 1},  // not an integer number counts as 0
        {platform::foundation::PropertyList(largest - 1), largest},
        {platform::foundation::PropertyList(largest), largest},
    };
    for (const auto& c : cases) {
        platform::foundation::UserDefaults::configureVolatile();
        if (c.stored) {
            defaults().set(*c.stored, "loadcount");
        }
        ConsoleCapture console;
        launchSequence();
        EXPECT_EQ(defaults().objectForKey("loadcount"), platform::foundation::PropertyList(c.expected));
        awaitToken(console);
    }
}

TEST_F(LaunchTest, DeviceWithoutIdentifierSendsNoUUID) {
    platform::foundation::Device::current().setIdentifierForVendor(std::nullopt);
    ConsoleCapture console;
    launchSequence();
    awaitToken(console);
    ASSERT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server_.requests().front().bodyText())["username"], "NO UUID");
    EXPECT_EQ(console.lines().back(),
              "Success with data: TokenResponse(status: \"ok\", token: <redacted, 7 characters>), NO UUID");
}

TEST_F(LaunchTest, FailedTokenRequestLeavesTheTokenAbsent) {
    server_.route(pravix::ApiClient::tokenPath, TestResponse::json(503, R"({"status":"down","token":"nope"})"));
    ConsoleCapture console;
    launchSequence();
    awaitToken(console);
    EXPECT_FALSE(pravix::launchToken.has_value());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], "Error: The token endpoint answered with HTTP status 503.");
}

TEST_F(LaunchTest, AdsStartOnlyForVariantsWithAnApplicationId) {
    struct Case {
        std::string bundle;
        bool started;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.tessaly", true}, {"com.dovrel.morrant", true},  {"com.dovrel.nivomar", true},
        {"com.dovrel.halbrin", false}, {"com.dovrel.ebbrand", false}, {"org.example", false},
    };
    for (const auto& c : cases) {
        useBundle(c.bundle);
        platform::ads::MobileAds::shared().reset();
        ConsoleCapture console;
        launchSequence();
        EXPECT_FALSE(platform::ads::MobileAds::shared().isStarted()) << "started inside the launch: " << c.bundle;
        platform::dispatch::MainQueue::shared().drain();
        EXPECT_EQ(platform::ads::MobileAds::shared().isStarted(), c.started) << c.bundle;
        if (c.started) {
            EXPECT_EQ(platform::ads::MobileAds::shared().testDevicesAtStart(),
                      pravix::appConfig().adTestDeviceIdentifiers);
        }
        awaitToken(console);
    }
}

// The whole launch through the application object, with the app's own storyboard.
class SceneLaunchTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        pravix::registerAppClasses();
    }

    // The first-run questions are answered, so the home screen presents nothing over itself: the
    // language screen would otherwise ask the (unreachable) onboarding endpoint and hold its retry
    // alert, and that alert's action holds the screen, past the end of the test.
    std::shared_ptr<pravix::SceneDelegate> launchApp(const std::string& bundle) {
        defaults().set(platform::foundation::PropertyList(std::string("en")), "selected_language");
        defaults().set(platform::foundation::PropertyList(std::string("%7B%7D")), "onboardPrefs");
        platform::foundation::Bundle::configureMain(bundle, PRAVIX_RESOURCES_DIR);
        app_ = std::make_shared<pravix::AppDelegate>();
        auto scene = std::make_shared<pravix::SceneDelegate>();
        EXPECT_TRUE(uikit::UIApplication::shared().launch(app_, [scene] { return scene; }));
        return scene;
    }
};

TEST_F(SceneLaunchTest, RootScreenPerVariant) {
    EXPECT_EQ(pravix::SceneDelegate::rootSceneIdentifier("com.dovrel.halbrin"), "tabBarVC");
    EXPECT_EQ(pravix::SceneDelegate::rootSceneIdentifier("com.dovrel.nivomar"), "tabBarVC2");
    EXPECT_EQ(pravix::SceneDelegate::rootSceneIdentifier("com.dovrel.tessaly"), "HomeWVC");
    EXPECT_EQ(pravix::SceneDelegate::rootSceneIdentifier(" "), "HomeWVC");

    struct Case {
        std::string bundle;
        bool tabBar;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.halbrin", true},
        {"com.dovrel.halbrin.watchkitapp", true},
        {"com.dovrel.nivomar", true},
        {"com.dovrel.tessaly", false},
        {"org.example.other", false},
    };
    for (const auto& c : cases) {
        uikit::UIApplication::shared().reset();
        ConsoleCapture console;
        const auto scene = launchApp(c.bundle);
        ASSERT_NE(scene->window, nullptr) << c.bundle;
        EXPECT_EQ(app_->window, scene->window) << c.bundle;
        EXPECT_TRUE(scene->window->isKeyWindow()) << c.bundle;
        EXPECT_EQ(scene->window->overrideUserInterfaceStyle(), uikit::UIUserInterfaceStyle::Light) << c.bundle;
        const auto navigation = std::dynamic_pointer_cast<uikit::UINavigationController>(scene->window->rootViewController());
        ASSERT_NE(navigation, nullptr) << c.bundle;
        EXPECT_TRUE(navigation->isNavigationBarHidden()) << c.bundle;
        EXPECT_FALSE(navigation->lastBarChangeAnimated()) << c.bundle;
        const auto root = navigation->topViewController();
        ASSERT_NE(root, nullptr) << c.bundle;
        EXPECT_EQ(std::dynamic_pointer_cast<uikit::UITabBarController>(root) != nullptr, c.tabBar) << c.bundle;
        awaitToken(console);
    }
}

TEST_F(SceneLaunchTest, ASceneThatIsNotAWindowSceneIsIgnored) {
    pravix::SceneDelegate delegate;
    delegate.sceneWillConnectToSessionOptions(std::make_shared<uikit::UIScene>(uikit::UISceneSession{}), {}, {});
    EXPECT_EQ(delegate.window, nullptr);
}

}  // namespace
