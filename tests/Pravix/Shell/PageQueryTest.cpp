/*
 * Checks the query string that pravix::commonPageQuery builds from the main bundle, user defaults,
 * the current locale and, in the windowed suite, the key window and application state. Every
 * expectation fixes the field order: appname, apptitle, loadcount, lang, simcountry, the bare iOS
 * flag with any notch, notif and dark flags after it, then datanew and themeColour, and a uid when
 * a user id is stored. The fixture resets shared state before each test, so the first test sees
 * nothing stored. The Combinations loop clears the defaults itself because it runs several cases
 * inside one test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/PageQuery.h"
#include "ShellFixture.h"

namespace {

namespace uikit = platform::uikit;
using platform::foundation::UserDefaults;

class PageQueryTest : public pravix::test::ShellFixture {};

TEST_F(PageQueryTest, BareQueryWithNothingStored) {
    // With nothing stored the counter reads 0, the fixture's "C" locale gives lang en and an empty
    // simcountry, and the colour is the one this bundle gets when no themeColor is stored.
    EXPECT_EQ(pravix::commonPageQuery(),
              "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=&iOS&datanew=true"
              "&themeColour=ff6f5e");
}

TEST_F(PageQueryTest, Combinations) {
    struct Case {
        std::string name;
        std::string bundle;
        std::function<void(UserDefaults&)> store;
        std::string expected;
    };
    // Everything between simcountry and the colour digits is the same in every case, so each case
    // only appends its colour and any uid.
    const std::string tail = "&iOS&datanew=true&themeColour=";
    // The cases show that the appname drops a ".watchkitapp" suffix. A stored colour prints as
    // lowercase hex padded to at least six digits, so 0x00AB12 gives 00ab12 and 0x1ABCDEF keeps
    // its seven. "pt-BR" splits into lang=pt and simcountry=BR. The uid comes after the colour,
    // unescaped, so a space stays a space.
    const std::vector<Case> cases = {
        {"variant and counter", "com.dovrel.halbrin.watchkitapp",
         [](UserDefaults& d) { d.set(std::int64_t{12}, "loadcount"); },
         "appname=com.dovrel.halbrin&apptitle=Pravix&loadcount=12&lang=en&simcountry=" + tail + "ff6f5e"},
        {"writing assistant default colour", "com.dovrel.ebbrand", [](UserDefaults&) {},
         "appname=com.dovrel.ebbrand&apptitle=Pravix&loadcount=0&lang=en&simcountry=" + tail + "000000"},
        {"stored colour padded", "com.dovrel.tessaly", [](UserDefaults& d) { d.set(std::int64_t{0x00AB12}, "themeColor"); },
         "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=" + tail + "00ab12"},
        {"colour above six digits", "com.dovrel.tessaly",
         [](UserDefaults& d) { d.set(std::int64_t{0x1ABCDEF}, "themeColor"); },
         "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=" + tail + "1abcdef"},
        {"language and country", "com.dovrel.tessaly", [](UserDefaults& d) { d.set("pt-BR", "selected_language"); },
         "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=pt&simcountry=BR" + tail + "ff6f5e"},
        {"apple id wins", "com.dovrel.tessaly",
         [](UserDefaults& d) {
             // Both ids are stored and the expected uid is the apple one, so it takes precedence
             // over the google id.
             d.set("apple.1", "appleUserId");
             d.set("google.1", "googleUserId");
         },
         "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=" + tail + "ff6f5e&uid=apple.1"},
        {"google id alone", "com.dovrel.tessaly", [](UserDefaults& d) { d.set("google 1", "googleUserId"); },
         "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=" + tail + "ff6f5e&uid=google 1"},
    };
    for (const auto& c : cases) {
        // All cases share one SetUp, so the defaults are cleared here to keep one case's keys out
        // of the next.
        UserDefaults::configureVolatile();
        useBundle(c.bundle);
        // The values are written after the bundle is chosen, and the query then reads both.
        c.store(defaults());
        EXPECT_EQ(pravix::commonPageQuery(), c.expected) << c.name;
    }
}

TEST_F(PageQueryTest, MissingBundleIdentifierAndDisplayName) {
    // An Info.json without a display name leaves apptitle empty.
    writeResource("Info.json", "{}");
    // With no identifier the appname comes out as a single space, not as an empty value.
    useBundle(std::nullopt);
    // simcountry takes AT from this locale, while lang stays en because no selected_language is
    // stored.
    platform::foundation::Locale::setCurrentOverride("de_AT");
    EXPECT_EQ(pravix::commonPageQuery(),
              "appname= &apptitle=&loadcount=0&lang=en&simcountry=AT&iOS&datanew=true&themeColour=ff6f5e");
}

// An application delegate that skips the launch sequence, with a window of its own, so that the
// flags that read the window can be set directly.
class WindowedPageQueryTest : public pravix::test::ShellFixture {
protected:
    class QuietAppDelegate : public pravix::AppDelegate {
    public:
        bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication&, const uikit::LaunchOptions&) override {
            return true;
        }
    };
    // Builds the delegate's window when the scene connects, so the tests can reach it through app_
    // and change it directly.
    class WindowMaker : public uikit::UIWindowSceneDelegate {
    public:
        std::shared_ptr<QuietAppDelegate> app;
        void sceneWillConnectToSessionOptions(const std::shared_ptr<uikit::UIScene>& scene, const uikit::UISceneSession&,
                                              const uikit::UISceneConnectionOptions&) override {
            // The connecting scene is cast to a window scene for the new window.
            app->window = std::make_shared<uikit::UIWindow>(std::dynamic_pointer_cast<uikit::UIWindowScene>(scene));
            app->window->makeKeyAndVisible();
        }
    };

    void SetUp() override {
        ShellFixture::SetUp();
        app_ = std::make_shared<QuietAppDelegate>();
        auto maker = std::make_shared<WindowMaker>();
        maker->app = app_;
        // The factory captures maker by value, so the scene delegate outlives SetUp. The assertion
        // below shows that launching has already connected the scene and made the window.
        uikit::UIApplication::shared().launch(app_, [maker] { return maker; });
        ASSERT_NE(app_->window, nullptr);
    }

    std::shared_ptr<QuietAppDelegate> app_;
};

TEST_F(WindowedPageQueryTest, NotchAndDarkFlags) {
    const std::string head = "appname=com.dovrel.tessaly&apptitle=Pravix&loadcount=0&lang=en&simcountry=&iOS";
    const std::string rest = "&datanew=true&themeColour=ff6f5e";
    EXPECT_EQ(pravix::commonPageQuery(), head + rest);

    // A 47-point top inset and a 34-point bottom inset add the notch flag.
    app_->window->setSafeAreaInsets({47, 0, 34, 0});
    EXPECT_EQ(pravix::commonPageQuery(), head + "&notch" + rest);

    // The notif flag follows the application's remote notification registration.
    uikit::UIApplication::shared().setRegisteredForRemoteNotifications(true);
    EXPECT_EQ(pravix::commonPageQuery(), head + "&notch&notif" + rest);

    // The dark flag follows the window's override style.
    app_->window->setOverrideUserInterfaceStyle(uikit::UIUserInterfaceStyle::Dark);
    EXPECT_EQ(pravix::commonPageQuery(), head + "&notch&notif&dark" + rest);

    // Each source is reset in turn. The last check shows that no flag stays once its source is
    // cleared, including a 20-point top inset with no bottom inset, which gives no notch.
    uikit::UIApplication::shared().setRegisteredForRemoteNotifications(false);

    app_->window->setOverrideUserInterfaceStyle(uikit::UIUserInterfaceStyle::Light);
    app_->window->setSafeAreaInsets({20, 0, 0, 0});
    EXPECT_EQ(pravix::commonPageQuery(), head + rest);
}

}  // namespace
