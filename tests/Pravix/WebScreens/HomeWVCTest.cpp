/*
 * Exercises the home web screen from launch. It covers which modal it puts over the home page on
 * first and later runs, and which bundled page it loads per app variant and with what query. It
 * also covers how it decides navigations, when a re-tap of its tab reloads, that its registrations
 * do not keep it alive, and which ads its view preloads. State lives in user defaults and shared
 * ad singletons, so cases reset them before launching. Each launch goes through the storyboard and
 * the window and ends with drain, so start-up work has finished before any check.
 */
#include "Pravix/WebScreens/HomeWVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Platform/Ads/MobileAds.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Pravix/Features/GoogleAdsHandler.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/WebScreens/PreferencesViewController.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using platform::foundation::UserDefaults;

class HomeWVCTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        test::WebScreenFixture::SetUp();
        // The ad handler and SDK singletons are reset on both sides of each test so load counts
        // and held ads start empty and do not carry into the next test.
        GoogleAdsHandler::shared().reset();
        platform::ads::MobileAds::shared().reset();
    }
    void TearDown() override {
        test::WebScreenFixture::TearDown();
        GoogleAdsHandler::shared().reset();
        platform::ads::MobileAds::shared().reset();
    }

    // The home screen as the app starts it: from the storyboard, inside a navigation controller
    // whose bar is hidden, as the window's root.
    std::shared_ptr<HomeWVC> launchHome() {
        auto home = storyboard()->instantiate<HomeWVC>("HomeWVC");
        EXPECT_NE(home, nullptr);
        auto navigation = std::make_shared<uikit::UINavigationController>(home);
        navigation->setNavigationBarHidden(true, false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        drain();
        return home;
    }

    static UserDefaults& defaults() { return UserDefaults::standard(); }

    std::string loadedURL(const std::shared_ptr<HomeWVC>& home) {
        const auto& requests = engine(home->webView.lock()).loadedRequests();
        // Gives the last request's URL text, or an empty string when nothing has loaded or the
        // last request has no URL.
        return requests.empty() || !requests.back().url ? std::string() : requests.back().url->absoluteString();
    }
};

TEST_F(HomeWVCTest, StartUpShowsTheFirstRunPickerOrTheOnboardingOrNothing) {
    enum class Shown { picker, onboarding, nothing };
    struct Case {
        std::string variant;
        std::optional<std::string> language;
        std::optional<std::string> onboardPrefs;
        Shown shown;
        std::int64_t loadcount;  // stored before: 7
    };
    // loadcount is 7 before every case. It reads 1 afterwards whenever the picker or the
    // onboarding was shown, and stays 7 when nothing was. onboardPrefs counts once
    // percent-decoding yields a JSON object: %7B%7D decodes to {} and plain {} passes unchanged.
    // %5B1%2C2%5D decodes to an array, 42 is a number, %7Bbroken is not valid JSON and %zz is no
    // valid escape, so those keep the onboarding.
    const std::vector<Case> cases = {
        // First run of an image, writing or other variant: the picker, and the onboarding waits.
        {"com.dovrel.tessaly", std::nullopt, std::nullopt, Shown::picker, 1},
        {"com.dovrel.ebbrand", std::nullopt, "%7B%7D", Shown::picker, 1},
        {"some.other.app", std::nullopt, std::nullopt, Shown::picker, 1},
        // The recipe and photo-enhancer variants skip the picker.
        {"com.dovrel.halbrin", std::nullopt, std::nullopt, Shown::onboarding, 1},
        {"com.dovrel.nivomar.watchkitapp", std::nullopt, "%7B%22a%22%3A1%7D", Shown::nothing, 7},
        // Later runs: the onboarding until its answers decode to a JSON object.
        {"com.dovrel.tessaly", "en", std::nullopt, Shown::onboarding, 1},
        {"com.dovrel.tessaly", "en", "%7B%22goal%22%3A%22art%22%7D", Shown::nothing, 7},
        {"com.dovrel.tessaly", "de", "{}", Shown::nothing, 7},
        {"com.dovrel.tessaly", "en", "%5B1%2C2%5D", Shown::onboarding, 1},
        {"com.dovrel.tessaly", "en", "42", Shown::onboarding, 1},
        {"com.dovrel.tessaly", "en", "%7Bbroken", Shown::onboarding, 1},
        {"com.dovrel.tessaly", "en", "%zz", Shown::onboarding, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.language.value_or("-") + " " + c.onboardPrefs.value_or("-"));
        // Each case starts from empty volatile defaults, so no value from an earlier case can
        // decide this one.
        UserDefaults::configureVolatile();
        useVariant(c.variant);
        defaults().set(std::int64_t{7}, "loadcount");
        if (c.language) {
            defaults().set(*c.language, "selected_language");
        }
        if (c.onboardPrefs) {
            defaults().set(*c.onboardPrefs, "onboardPrefs");
        }
        console->clear();
        auto home = launchHome();
        auto presented = home->presentedViewController();
        switch (c.shown) {
        case Shown::picker: {
            auto picker = std::dynamic_pointer_cast<LanguageViewController>(presented);
            ASSERT_NE(picker, nullptr);
            // The picker stores en as the language at once, and neither the onboarding nor the
            // main log line appears while it is up.
            EXPECT_TRUE(picker->closeFlag);
            EXPECT_EQ(picker->modalPresentationStyle(), uikit::UIModalPresentationStyle::OverFullScreen);
            EXPECT_FALSE(picker->lastTransitionAnimated());
            EXPECT_EQ(defaults().stringForKey("selected_language"), "en");
            EXPECT_FALSE(printed("\U0001F4C4: ONBOARDING"));
            EXPECT_FALSE(printed("\U0001F4C4: MAIN"));
            break;
        }
        case Shown::onboarding: {
            auto onboarding = std::dynamic_pointer_cast<PreferencesViewController>(presented);
            ASSERT_NE(onboarding, nullptr);
            EXPECT_TRUE(onboarding->closeFlag);
            EXPECT_EQ(onboarding->fileName, "onboarding");
            EXPECT_EQ(onboarding->modalPresentationStyle(), uikit::UIModalPresentationStyle::OverFullScreen);
            EXPECT_FALSE(onboarding->lastTransitionAnimated());
            EXPECT_TRUE(printed("\U0001F4C4: ONBOARDING"));
            // The onboarding leaves the language as it was stored, so the expectation is the
            // case's own, possibly absent, value.
            EXPECT_EQ(defaults().stringForKey("selected_language"), c.language);
            break;
        }
        case Shown::nothing:
            EXPECT_EQ(presented, nullptr);
            EXPECT_TRUE(printed("\U0001F4C4: MAIN"));
            break;
        }
        EXPECT_EQ(defaults().integerForKey("loadcount"), c.loadcount);
        EXPECT_TRUE(printed("loadcount: " + std::to_string(c.loadcount)));
        // The home page loads underneath whatever is shown.
        EXPECT_NE(loadedURL(home).find(HomeWVC::homePageName() + ".html?appname="), std::string::npos);
        // After launch the global currentHomeWVC points at the launched screen.
        EXPECT_EQ(currentHomeWVC, home);
    }
}

TEST_F(HomeWVCTest, TheHomePageIsTheVariantsResourceWithTheEncodedPageQuery) {
    struct Case {
        std::optional<std::string> variant;
        std::string page;
    };
    // An unknown variant and an absent one both fall back to anime-pixmo-prompt, while the recipe
    // and photo-enhancer variants each have their own page.
    const std::vector<Case> cases = {
        {"com.dovrel.halbrin", "home"},
        {"com.dovrel.nivomar", "image-enhance-home"},
        {"com.dovrel.tessaly", "anime-pixmo-prompt"},
        {"com.dovrel.ebbrand.quillforge", "anime-pixmo-prompt"},
        {std::nullopt, "anime-pixmo-prompt"},
    };
    for (const auto& c : cases) {
        useVariant(c.variant);
        defaults().set("en", "selected_language");
        // A language and decodable onboarding answers are stored so that launch shows nothing over
        // the home page.
        defaults().set("%7B%7D", "onboardPrefs");
        auto home = launchHome();
        auto webView = home->webView.lock();
        ASSERT_NE(webView, nullptr);
        const std::string expectedStart = appPage(c.page).absoluteString() + "?appname=";
        const std::string loaded = loadedURL(home);
        // rfind from position 0 is a starts-with check: the URL must begin with the page's file
        // URL followed by ?appname=.
        EXPECT_EQ(loaded.rfind(expectedStart, 0), 0u) << loaded;
        // Encoded with the query-allowed set: the display name's blank is escaped.
        EXPECT_EQ(loaded.find(' '), std::string::npos);
        EXPECT_NE(loaded.find("&datanew=true&themeColour="), std::string::npos);
        EXPECT_EQ(webView->configuration().preferences().value("allowFileAccessFromFileURLs"), true);
        EXPECT_TRUE(webView->isInspectable());
        EXPECT_EQ(webView->navigationDelegate(), home);
        // The load went through the dispatcher, which allowed it.
        EXPECT_TRUE(printed("\u2728" + loaded));
        EXPECT_EQ(webView->URL()->absoluteString(), loaded);
    }
}

TEST_F(HomeWVCTest, AMissingHomePageLeavesTheWebViewEmpty) {
    // Removing the default variant's page from the resource copy makes the lookup fail: the screen
    // logs the file name and sends no request.
    std::filesystem::remove(resources() / "Pages" / "anime-pixmo-prompt.html");
    defaults().set("en", "selected_language");
    defaults().set("{}", "onboardPrefs");
    auto home = launchHome();
    EXPECT_TRUE(engine(home->webView.lock()).loadedRequests().empty());
    EXPECT_TRUE(printed("File Not found: anime-pixmo-prompt.html"));
}

TEST_F(HomeWVCTest, TheScreenSetsUpItsSpinnerHiddenAndUnstarted) {
    defaults().set("en", "selected_language");
    defaults().set("{}", "onboardPrefs");
    auto home = launchHome();
    auto spinner = home->activityIndicator;
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->superview(), home->view());
    EXPECT_EQ(spinner->style(), uikit::UIActivityIndicatorView::Style::Large);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->backgroundColor(), uikit::Color::white(0, 0.2));
    // The spinner sits on the view itself and fills its frame, so showing it would cover the whole
    // screen.
    EXPECT_EQ(spinner->frame(), home->view()->frame());
}

TEST_F(HomeWVCTest, NavigationsWithoutAURLAreCancelledAndOthersGoToTheDispatcher) {
    defaults().set("en", "selected_language");
    defaults().set("{}", "onboardPrefs");
    auto home = launchHome();
    auto& page = engine(home->webView.lock());
    page.simulateNavigation(webkit::URLRequest(std::nullopt));
    // The dispatcher allows the foreign page, which then becomes the shown page.
    page.simulateNavigation(url("https://example.com/next"));
    page.definePageFunction("reloadPage");
    // reloadPage is declared so that an answer to /regenerate would be recorded if the command
    // were accepted.
    page.simulateNavigation(url(bridgeURL("/regenerate")));
    const auto& decisions = page.decisions();
    // Start-up already recorded decisions, so the three navigations here are read from the end of
    // the list.
    ASSERT_GE(decisions.size(), 3u);
    const auto n = decisions.size();
    EXPECT_EQ(decisions[n - 3].outcome, webkit::HeadlessWebEngine::DecisionOutcome::cancelled);
    EXPECT_EQ(decisions[n - 2].outcome, webkit::HeadlessWebEngine::DecisionOutcome::allowed);
    EXPECT_EQ(decisions[n - 1].outcome, webkit::HeadlessWebEngine::DecisionOutcome::cancelled);
    // The foreign page is shown now, so the command from it was refused.
    EXPECT_TRUE(page.evaluatedScripts().empty());
    EXPECT_EQ(page.droppedDecisionCount(), 0u);
}

class TabReTapTest : public HomeWVCTest {
protected:
    void launchInTabs() {
        defaults().set("en", "selected_language");
        defaults().set("{}", "onboardPrefs");
        home = storyboard()->instantiate<HomeWVC>("HomeWVC");
        other = std::make_shared<uikit::UIViewController>();
        tabs = std::make_shared<uikit::UITabBarController>();
        // The home screen is the first tab, so userSelectTab(0) taps the tab that is already
        // selected.
        tabs->setViewControllers({home, other}, false);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        drain();
    }
    std::size_t loads() { return engine(home->webView.lock()).loadedRequests().size(); }

    std::shared_ptr<HomeWVC> home;
    std::shared_ptr<uikit::UIViewController> other;
    std::shared_ptr<uikit::UITabBarController> tabs;
};

TEST_F(TabReTapTest, ReTappingTheHomeTabReloadsOnlyAwayFromTheHomePage) {
    struct Case {
        std::string variant;
        std::optional<std::string> showing;  // none: the page as loaded at start
        bool reloads;
    };
    // A re-tap reloads only when the shown URL does not match the variant's home page. The
    // photo-enhancer variant starts on image-enhance-home.html and keeps it. Yet a foreign URL
    // ending in home.html still reloads there, so for that variant the match is against its own
    // page name.
    const std::vector<Case> cases = {
        // The recipe variant's home page is "home.html", query or not.
        {"com.dovrel.halbrin", std::nullopt, false},
        {"com.dovrel.halbrin", "https://example.com/other", true},
        {"com.dovrel.nivomar", std::nullopt, false},
        {"com.dovrel.nivomar", "https://example.com/home.html", true},
        // Other variants look for "home.html" too, which their start page does not contain.
        {"com.dovrel.tessaly", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.showing.value_or("start page"));
        UserDefaults::configureVolatile();
        useVariant(c.variant);
        launchInTabs();
        ASSERT_EQ(tabs->delegate(), home);
        if (c.showing) {
            // The shown page is switched before the tap so the decision runs against that URL.
            home->webView.lock()->loadRequest(webkit::URLRequest(url(*c.showing)));
        }
        const auto before = loads();
        console->clear();
        EXPECT_TRUE(tabs->userSelectTab(0));
        // The delegate logs the re-tap with the screen's type name.
        EXPECT_TRUE(printed("tabTapDetect: HomeWVC"));
        EXPECT_EQ(loads(), before + (c.reloads ? 1 : 0));
    }
}

TEST_F(TabReTapTest, SelectingAnotherTabOrTappingBeforeAnyPageReloadsNothing) {
    useVariant("com.dovrel.halbrin");
    launchInTabs();
    home->webView.lock()->loadRequest(webkit::URLRequest(url("https://example.com/other")));
    const auto before = loads();
    // Switching to the other tab is allowed and leaves the home web view's load count unchanged.
    EXPECT_TRUE(tabs->userSelectTab(1));
    EXPECT_EQ(loads(), before);

    // A web view that has shown nothing yet.
    auto fresh = std::make_shared<HomeWVC>();
    // A screen built without the storyboard gets a web view that has loaded nothing; asked about
    // the selected tab, it still allows the selection and loads nothing.
    auto webView = webViewShowing(std::nullopt);
    fresh->webView = webView;
    EXPECT_TRUE(fresh->tabBarControllerShouldSelectViewController(*tabs, tabs->selectedViewController()));
    EXPECT_TRUE(engine(webView).loadedRequests().empty());
}

TEST_F(HomeWVCTest, TheScreenIsNotKeptAliveByItsRegistrations) {
    defaults().set("en", "selected_language");
    defaults().set("{}", "onboardPrefs");
    std::weak_ptr<HomeWVC> weakHome;
    std::shared_ptr<webkit::WKWebView> webView;
    {
        auto home = launchHome();
        weakHome = home;
        webView = home->webView.lock();
        // Launch registers exactly one script message name.
        EXPECT_EQ(engine(webView).registeredMessageHandlerNames(), std::vector<std::string>{"encryptPayload"});
    }
    window->setRootViewController(nullptr);
    // The window root and the global currentHomeWVC hold the screen from outside the test, so both
    // are dropped before checking that it is gone.
    currentHomeWVC.reset();
    drain();
    // The engine keeps the registered name, so a later message finds no live handler and
    // simulateScriptMessage reports false.
    EXPECT_TRUE(weakHome.expired());
    // The page still sees the name, but nothing answers it any more.
    EXPECT_FALSE(engine(webView).simulateScriptMessage("encryptPayload", "text"));
}

TEST_F(HomeWVCTest, ItsViewPreloadsAnInterstitialAndARewardedAdFirstAndShowsNeither) {
    using platform::ads::AdFormat;
    struct Case {
        std::string variant;
        bool hasAds;
        bool rewardedHeld;  // only one variant has a rewarded unit
    };
    // Variants with ads load one ad of each format, yet the handler keeps a rewarded ad only for
    // the first case; the variant without ads loads neither format.
    const std::vector<Case> cases = {
        {"com.dovrel.ostvig", true, true},
        {"com.dovrel.tessaly", true, false},
        {"com.dovrel.halbrin", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        UserDefaults::configureVolatile();
        GoogleAdsHandler::shared().reset();
        auto& sdk = platform::ads::MobileAds::shared();
        sdk.reset();
        useVariant(c.variant);
        defaults().set("en", "selected_language");
        defaults().set("%7B%7D", "onboardPrefs");
        console->clear();
        auto home = launchHome();

        char address[32];
        // %p prints the screen's address so the expected log line names this exact instance.
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(home.get()));
        const auto all = console->lines();
        const auto adLine = std::find(all.begin(), all.end(),
                                      "debug:Ad loadInterstitialAd in <HomeWVC: " + std::string(address) + "> false");
        ASSERT_NE(adLine, all.end());
        // The interstitial load line must come before the main-screen line, so preloading starts
        // as the view comes up, ahead of the start-up choice.
        EXPECT_LT(adLine - all.begin(), std::find(all.begin(), all.end(), "\U0001F4C4: MAIN") - all.begin());
        EXPECT_EQ(sdk.loadCount(AdFormat::interstitial), c.hasAds ? 1u : 0u);
        EXPECT_EQ(sdk.loadCount(AdFormat::rewarded), c.hasAds ? 1u : 0u);
        EXPECT_EQ(GoogleAdsHandler::shared().interstitialAd != nullptr, c.hasAds);
        EXPECT_EQ(GoogleAdsHandler::shared().rewardedAd != nullptr, c.rewardedHeld);
        // Preloading presents nothing: no ad and no other modal covers the home page.
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
}

}  // namespace
}  // namespace pravix
