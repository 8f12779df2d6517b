#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Device.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/Shell/Variants.h"
#include "ShellFixture.h"

namespace {

using platform::foundation::Device;
using platform::foundation::DeviceOrientation;
namespace uikit = platform::uikit;

TEST(BaseBundleIdentifier, RemovesTheExtensionSuffixes) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.halbrin.watchkitapp", "com.dovrel.halbrin"},
        {"com.dovrel.tessaly.urlShareExtension", "com.dovrel.tessaly"},
        {"com.dovrel.tessaly.quillforge", "com.dovrel.tessaly"},
        {"com.dovrel.tessaly.watchkitapp.urlShareExtension", "com.dovrel.tessaly"},
        {"com.watchkitapp.dovrel.watchkitapp.x", "com.dovrel.x"},  // every occurrence, anywhere
        {"com.dovrel.tessaly.WatchKitApp", "com.dovrel.tessaly.WatchKitApp"},  // literal match only
        {".watch.watchkitappkitapp", ".watchkitapp"},  // one pass per suffix: what removal leaves stays
        {" ", " "},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pravix::baseBundleIdentifier(c.input), c.expected) << c.input;
    }
}

class AppFactsTest : public pravix::test::ShellFixture {};

TEST_F(AppFactsTest, FactsReadTheBundleDeviceAndDefaults) {
    EXPECT_EQ(pravix::appDisplayName(), "Pravix");
    EXPECT_EQ(pravix::deviceIdentifier(), "NO UUID");
    Device::current().setIdentifierForVendor("0123ABCD-0000-4000-8000-00000000FFFF");
    EXPECT_EQ(pravix::deviceIdentifier(), "0123ABCD-0000-4000-8000-00000000FFFF");

    EXPECT_EQ(pravix::loadCount(), 0);
    defaults().set("7", "loadcount");  // text is not an integer number
    EXPECT_EQ(pravix::loadCount(), 0);
    defaults().set(std::int64_t{7}, "loadcount");
    EXPECT_EQ(pravix::loadCount(), 7);

    EXPECT_EQ(pravix::storedOnboardPrefs(), std::nullopt);
    defaults().set(std::int64_t{1}, "onboardPrefs");
    EXPECT_EQ(pravix::storedOnboardPrefs(), std::nullopt);
    defaults().set("%7B%7D", "onboardPrefs");
    EXPECT_EQ(pravix::storedOnboardPrefs(), "%7B%7D");

    writeResource("Info.json", R"({"CFBundleDisplayName": 5})");
    useBundle("com.dovrel.tessaly");
    EXPECT_EQ(pravix::appDisplayName(), "");
}

TEST_F(AppFactsTest, MissingBundleIdentifierIsABlank) {
    useBundle(std::nullopt);
    EXPECT_EQ(pravix::mainBaseBundleIdentifier(), " ");
}

TEST_F(AppFactsTest, VariantTables) {
    struct Case {
        std::string bundle;
        std::int64_t themeColour;
        bool ownStoreId;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.tessaly", 0xFF6F5E, true},
        {"com.dovrel.halbrin.watchkitapp", 0xFF6F5E, true},
        {"com.dovrel.nivomar", 0xFF6F5E, true},
        {"com.dovrel.ebbrand", 0x000000, false},
        {"com.dovrel.glasfen", 0xFF6F5E, false},
        {"com.dovrel.ruxmoor", 0xFF6F5E, false},
        {"org.example.other", 0xFF6F5E, false},
    };
    const auto& ids = pravix::appConfig().appStoreIds;
    for (const auto& c : cases) {
        useBundle(c.bundle);
        EXPECT_EQ(pravix::themeColorValue(), c.themeColour) << c.bundle;
        const std::string expectedId =
            c.ownStoreId ? ids.at(pravix::baseBundleIdentifier(c.bundle)) : ids.at("default");
        EXPECT_EQ(pravix::appStoreIdentifier(), expectedId) << c.bundle;
    }
    defaults().set(std::int64_t{0x00AB12}, "themeColor");
    EXPECT_EQ(pravix::themeColorValue(), 0x00AB12);
    defaults().set("0x00AB12", "themeColor");  // not an integer number: the variant default
    EXPECT_EQ(pravix::themeColorValue(), 0xFF6F5E);
}

TEST_F(AppFactsTest, SignedInUserPrefersAppleAndMirrorsDefaults) {
    pravix::appleUserId = "stale";
    EXPECT_EQ(pravix::signedInUserId(), std::nullopt);
    EXPECT_EQ(pravix::appleUserId, std::nullopt);

    defaults().set("g-1", "googleUserId");
    EXPECT_EQ(pravix::signedInUserId(), "g-1");
    defaults().set("a-1", "appleUserId");
    EXPECT_EQ(pravix::signedInUserId(), "a-1");
    EXPECT_EQ(pravix::googleUserId, "g-1");
    defaults().set(std::int64_t{3}, "appleUserId");  // not text: absent
    EXPECT_EQ(pravix::signedInUserId(), "g-1");
}

TEST_F(AppFactsTest, BackgroundColoursComeFromTheCatalogueOnce) {
    writeResource("Colors.json", R"({"BackgroundColor1": "#FF0000", "BackgroundColor2": "#00FF0080"})");
    useBundle("com.dovrel.tessaly");
    const auto first = pravix::backgroundColor1();
    EXPECT_EQ(first, platform::quartzcore::Color::rgba(1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(pravix::backgroundColor2().green, 1.0);
    writeResource("Colors.json", R"({"BackgroundColor1": "#0000FF"})");
    useBundle("com.dovrel.tessaly");
    EXPECT_EQ(pravix::backgroundColor1(), first);  // made once, kept
}

// One window scene with one window, as the application has after a launch.
class KeyWindowTest : public pravix::test::ShellFixture {
protected:
    class WindowMaker : public uikit::UIWindowSceneDelegate {
    public:
        std::shared_ptr<uikit::UIWindow> window;
        void sceneWillConnectToSessionOptions(const std::shared_ptr<uikit::UIScene>& scene, const uikit::UISceneSession&,
                                              const uikit::UISceneConnectionOptions&) override {
            window = std::make_shared<uikit::UIWindow>(std::dynamic_pointer_cast<uikit::UIWindowScene>(scene));
            window->makeKeyAndVisible();
        }
    };

    std::shared_ptr<uikit::UIWindow> launch() {
        auto maker = std::make_shared<WindowMaker>();
        uikit::UIApplication::shared().launch(std::make_shared<uikit::UIApplicationDelegate>(), [maker] { return maker; });
        return maker->window;
    }
};

TEST_F(KeyWindowTest, KeyWindowOfTheActiveScene) {
    EXPECT_EQ(pravix::currentKeyWindow(), nullptr);
    EXPECT_FALSE(pravix::hasNotch());
    const auto window = launch();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(pravix::currentKeyWindow(), window);
    uikit::UIApplication::shared().connectedScenes().front()->setActivationState(uikit::UISceneActivationState::Background);
    EXPECT_EQ(pravix::currentKeyWindow(), nullptr);
}

TEST_F(KeyWindowTest, NotchBySafeAreaAndOrientation) {
    const auto window = launch();
    ASSERT_NE(window, nullptr);
    struct Case {
        DeviceOrientation orientation;
        uikit::UIEdgeInsets insets;
        bool notch;
    };
    const std::vector<Case> cases = {
        {DeviceOrientation::Portrait, {47, 0, 34, 0}, true},
        {DeviceOrientation::Portrait, {44, 0, 0, 0}, true},
        {DeviceOrientation::Portrait, {20, 0, 0, 0}, false},
        {DeviceOrientation::FaceUp, {47, 0, 0, 0}, true},  // judged by the top inset
        {DeviceOrientation::FaceDown, {43.5, 0, 0, 0}, false},
        {DeviceOrientation::Unknown, {44, 0, 0, 0}, true},
        {DeviceOrientation::PortraitUpsideDown, {0, 0, 44, 0}, false},
        {DeviceOrientation::LandscapeLeft, {0, 0, 21, 47}, true},  // right inset only
        {DeviceOrientation::LandscapeRight, {0, 47, 21, 0}, true},
        {DeviceOrientation::LandscapeLeft, {47, 0, 0, 0}, false},  // the top inset does not count
    };
    for (const auto& c : cases) {
        Device::current().setOrientation(c.orientation);
        window->setSafeAreaInsets(c.insets);
        EXPECT_EQ(pravix::hasNotch(), c.notch) << static_cast<int>(c.orientation) << " top " << c.insets.top;
    }
}

}  // namespace
