/*
 * Exercises the ads handler against the ads SDK singleton and a main queue reset to virtual clock
 * mode. SetUp resets the queue, application, config, SDK and handler singletons, selects the
 * tessaly variant, and makes an AdScreen the root of a key window. It drains the queue before
 * capturing the console, so setup output is never checked. Handler calls schedule their work, so
 * tests drain() before checking SDK loads or presented controllers. Expected console lines use "@"
 * for the screen's printed name, which is built the way the console names a controller. Table
 * tests call SetUp again per case because the singletons keep state between cases.
 */
#include "Pravix/Features/GoogleAdsHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Platform/Ads/AdScreenViewController.h"
#include "Platform/Ads/MobileAds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Shell/AppConfig.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

namespace ads = platform::ads;
namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using adMode = GoogleAdsHandler::adMode;

// A subclass of its own, so the class name printed for the screen is distinct from any other
// controller.
class AdScreen : public uikit::UIViewController {};

class GoogleAdsHandlerTest : public ::testing::Test {
protected:
    // The order matters. The window and screen are built and drained before the console capture
    // exists, so only lines caused by a test's own calls are captured.
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        uikit::UIApplication::shared().reset();
        setAppConfig(AppConfig{});
        sdk().reset();
        handler().reset();
        useVariant("com.dovrel.tessaly");
        window = std::make_shared<uikit::UIWindow>();
        screen = std::make_shared<AdScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        drain();
        console = std::make_unique<platform::foundation::ConsoleCapture>();
    }
    // Releases the console and window first, then resets the shared singletons and the bundle so
    // none of this state reaches the next test.
    void TearDown() override {
        console.reset();
        window.reset();
        MainQueue::shared().reset(ClockMode::Virtual);
        uikit::UIApplication::shared().reset();
        handler().reset();
        sdk().reset();
        platform::foundation::Bundle::configureMain(std::nullopt, {});
    }

    void useVariant(std::optional<std::string> identifier) {
        // nullopt configures a bundle with no identifier, which the variant table uses for its
        // last case.
        platform::foundation::Bundle::configureMain(std::move(identifier), resources_.path());
    }

    static GoogleAdsHandler& handler() { return GoogleAdsHandler::shared(); }
    static ads::MobileAds& sdk() { return ads::MobileAds::shared(); }
    static void drain() { MainQueue::shared().drain(); }

    // The screen as the console names it.
    static std::string named(const std::shared_ptr<uikit::UIViewController>& controller) {
        // "%p" of the raw pointer gives the address part, so the result looks like "<AdScreen:
        // address>", and the expected lines must match it exactly.
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(controller.get()));
        return "<" + controller->className() + ": " + address + ">";
    }

    std::vector<std::string> lines() const { return console->lines(); }

    // Expected lines with "@" standing for the screen's name.
    std::vector<std::string> withScreen(std::vector<std::string> expected) const {
        for (auto& line : expected) {
            if (auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, named(screen));
        }
        return expected;
    }

    std::shared_ptr<ads::AdScreenViewController> adOnScreen() const {
        // Null when nothing is presented or when the presented controller is not an ad screen.
        return std::dynamic_pointer_cast<ads::AdScreenViewController>(screen->presentedViewController());
    }

    // Preloads an interstitial and presents it from the screen, with the console cleared after.
    void showPreloadedInterstitial() {
        handler().loadInterstitial(screen, false);
        drain();
        ASSERT_NE(handler().interstitialAd, nullptr);
        handler().showInterstitial(screen);
        drain();
        ASSERT_NE(adOnScreen(), nullptr);
        // Cleared, so only the lines of what follows the show are compared.
        console->clear();
    }

    std::unique_ptr<platform::foundation::ConsoleCapture> console;
    std::shared_ptr<uikit::UIWindow> window;
    std::shared_ptr<uikit::UIViewController> screen;

private:
    test::TempDir resources_;
};

// Only the first four variants have an application ID, and only ostvig has a rewarded unit.
// Without an application ID, starting and loading do nothing even after draining.
TEST_F(GoogleAdsHandlerTest, VariantsWithoutAnApplicationIdStartLoadAndShowNothing) {
    struct Case {
        std::optional<std::string> variant;
        bool hasAds;
        bool rewardedUnit;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.tessaly", true, false},
        {"com.dovrel.morrant.watchkitapp", true, false},
        {"com.dovrel.ostvig", true, true},
        {"com.dovrel.nivomar", true, false},
        {"com.dovrel.halbrin", false, false},
        {"com.dovrel.ebbrand", false, false},
        {"org.example.other", false, false},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant.value_or("(no identifier)"));
        // Starts every case from fresh singletons, a new window and an empty console.
        SetUp();
        useVariant(c.variant);
        EXPECT_EQ(GoogleAdsHandler::adApplicationId().has_value(), c.hasAds);
        EXPECT_EQ(GoogleAdsHandler::interstitialUnitId().empty(), !c.hasAds);
        EXPECT_EQ(GoogleAdsHandler::rewardedUnitId().empty(), !c.rewardedUnit);

        // Starts the SDK, loads an interstitial that should show, and preloads a rewarded ad, all
        // before draining.
        handler().startAds();
        handler().loadInterstitial(screen, true);
        handler().loadRewarded(screen, false);
        // Nothing may happen within the calls themselves; the work only runs when the queue is
        // drained.
        EXPECT_FALSE(sdk().isStarted()) << "started inside the call";
        EXPECT_THAT(sdk().loads(), IsEmpty()) << "loaded inside the call";
        drain();
        EXPECT_EQ(sdk().isStarted(), c.hasAds);
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::interstitial), c.hasAds ? 1u : 0u);
        // With ads, a rewarded load is made even for variants without a rewarded unit; those loads
        // use the empty unit ID.
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::rewarded), c.hasAds ? 1u : 0u);
        if (!c.hasAds) {
            // The load line is printed all the same; nothing else happens.
            EXPECT_THAT(lines(), ElementsAre("debug:Ad loadInterstitialAd in " + named(screen) + " true"));
            // Showing with nothing held presents nothing and starts no load.
            handler().showInterstitial(screen);
            drain();
            EXPECT_THAT(sdk().loads(), IsEmpty());
            EXPECT_EQ(screen->presentedViewController(), nullptr);
        }
    }
}

TEST_F(GoogleAdsHandlerTest, LoadInterstitialShowsOnlyWhenAskedAndNoneIsHeld) {
    enum class Held { none, before };
    struct Case {
        std::string name;
        Held held;
        bool show;
        ads::LoadOutcome outcome;
        std::size_t loads;
        bool presented;
        // The expected lines: "show when loaded" presents right after the load answers, while
        // "load fails" prints the SDK's error text and shows nothing.
        std::vector<std::string> lines;  // "@" stands for the screen
    };
    const std::vector<Case> cases = {
        {"preload", Held::none, false, ads::LoadOutcome::success(), 1, false, {"debug:Ad loadInterstitialAd in @ false"}},
        {"show when loaded", Held::none, true, ads::LoadOutcome::success(), 1, true,
         {"debug:Ad loadInterstitialAd in @ true", "debug:Ad about to invoke showInterstitialAd  @ true",
          "debug:Ad showInterstitialAd in @ mode", "debug:Ad will present full screen content."}},
        {"load fails", Held::none, true, ads::LoadOutcome::failure("No fill."), 1, false,
         {"debug:Ad loadInterstitialAd in @ true", "debug:Ad Failed to load interstitial ad with error: No fill."}},
        // A held ad wins over the show flag: nothing is loaded and nothing is shown.
        {"held", Held::before, true, ads::LoadOutcome::success(), 0, false, {"debug:Ad loadInterstitialAd in @ true"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // In the held case, keeps the ad from an earlier preload, so the test can check it is not
        // replaced.
        std::shared_ptr<ads::InterstitialAd> before;
        if (c.held == Held::before) {
            handler().loadInterstitial(screen, false);
            drain();
            before = handler().interstitialAd;
            ASSERT_NE(before, nullptr);
            // The SDK and console are reset, so load counts and lines below come only from the
            // call under test.
            sdk().reset();
            console->clear();
        }
        // The scripted answer for the next interstitial load.
        sdk().setLoadOutcome(ads::AdFormat::interstitial, c.outcome);
        handler().loadInterstitial(screen, c.show);
        drain();

        EXPECT_EQ(lines(), withScreen(c.lines));
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::interstitial), c.loads);
        // ASSERT, so the presented branch below never dereferences a null ad screen.
        ASSERT_EQ(adOnScreen() != nullptr, c.presented);
        if (c.held == Held::before) {
            EXPECT_EQ(handler().interstitialAd, before);
        }
        if (c.presented) {
            // The presented controller wraps the same ad object that the handler still holds.
            EXPECT_EQ(adOnScreen()->ad(), handler().interstitialAd) << "the shown ad stays held";
            EXPECT_EQ(handler().mode, adMode::interstitial);
            EXPECT_EQ(sdk().loads()[0].adUnitID, GoogleAdsHandler::interstitialUnitId());
        } else {
            // The mode stays unset whenever nothing is shown, including the held case that asked
            // to show.
            EXPECT_EQ(handler().mode, std::nullopt);
        }
        // An ad is held exactly when the load answered with success; in the held case it is the
        // earlier one.
        EXPECT_EQ(handler().interstitialAd == nullptr, c.outcome.errorDescription.has_value());
    }
}

// Two loads are queued before draining, and the queue runs them in order.
TEST_F(GoogleAdsHandlerTest, TwoLoadsBeforeAnAnswerBothRunAndTheLaterAnswerIsHeld) {
    handler().loadInterstitial(screen, false);
    // The unit changes between the two loads, so the held ad tells which answer won.
    MainQueue::shared().async([] {
        AppConfig config;
        config.interstitialUnitIds["com.dovrel.tessaly"] = "unit/later";
        setAppConfig(config);
    });
    handler().loadInterstitial(screen, false);
    drain();
    ASSERT_EQ(sdk().loadCount(ads::AdFormat::interstitial), 2u);
    ASSERT_NE(handler().interstitialAd, nullptr);
    EXPECT_EQ(handler().interstitialAd->adUnitID(), "unit/later");
    // Neither load asked to show.
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// Covers the callbacks at the end of a show. A dismissal or a refused present drops the shown
// interstitial and preloads a new one without showing it. A rewarded load follows only when the
// mode was rewarded.
TEST_F(GoogleAdsHandlerTest, TheFullScreenCallbacksDropTheInterstitialAndLoadTheNext) {
    enum class Ending { dismissed, refused };
    struct Case {
        std::string name;
        Ending ending;
        std::optional<adMode> modeAtEnd;  // as found by the callback
        std::vector<std::string> lines;
        std::size_t rewardedLoads;
    };
    const std::vector<Case> cases = {
        {"dismissed", Ending::dismissed, adMode::interstitial,
         {"debug:Ad will dismiss full screen content.", "debug:Ad did dismiss full screen content. mode:  interstitial"},
         0},
        {"dismissed after a rewarded show", Ending::dismissed, adMode::rewarded,
         {"debug:Ad will dismiss full screen content.", "debug:Ad did dismiss full screen content. mode:  rewarded"},
         1},
        {"refused: the screen already presents", Ending::refused, adMode::interstitial,
         {"debug:Ad did fail to present full screen content."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // ostvig has a rewarded unit, so a rewarded reload after a rewarded-mode dismissal is a
        // real load.
        useVariant("com.dovrel.ostvig");
        std::shared_ptr<ads::InterstitialAd> shown;
        if (c.ending == Ending::dismissed) {
            showPreloadedInterstitial();
            shown = handler().interstitialAd;
            // Set by hand, so the dismissal callback finds the mode given by the case.
            handler().mode = c.modeAtEnd;
            sdk().reset();
            // Closing the ad screen triggers the will-dismiss and did-dismiss callbacks.
            adOnScreen()->close();
        } else {
            handler().loadInterstitial(screen, false);
            // The screen already presents a plain controller, so the later show is refused and the
            // fail-to-present callback fires.
            screen->presentViewController(std::make_shared<uikit::UIViewController>(), false);
            drain();
            shown = handler().interstitialAd;
            sdk().reset();
            console->clear();
            handler().showInterstitial(screen);
        }
        drain();

        auto all = lines();
        std::vector<std::string> adLines;
        // Keeps only callback lines. rfind with position 0 tests for a prefix.
        std::copy_if(all.begin(), all.end(), std::back_inserter(adLines),
                     [](const std::string& line) { return line.rfind("debug:Ad did", 0) == 0 || line.rfind("debug:Ad will", 0) == 0; });
        EXPECT_EQ(adLines, c.lines);
        // Each ending reloads the interstitial with show set to false.
        EXPECT_TRUE(std::find(all.begin(), all.end(), "debug:Ad loadInterstitialAd in " + named(screen) + " false") !=
                    all.end());
        // Exactly one new interstitial load, not shown; the one that was up is gone.
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::interstitial), 1u);
        // One rewarded load, only when the mode at the end was rewarded.
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::rewarded), c.rewardedLoads);
        ASSERT_NE(handler().interstitialAd, nullptr);
        EXPECT_NE(handler().interstitialAd, shown);
        EXPECT_FALSE(handler().interstitialAd->hasBeenPresented());
        // The callbacks leave the mode as they found it.
        EXPECT_EQ(handler().mode, c.modeAtEnd);
        EXPECT_EQ(handler().openAppAd, nullptr);
        if (c.ending == Ending::dismissed) {
            EXPECT_EQ(screen->presentedViewController(), nullptr);
        }
    }
}

// Calls the dismissal callback directly, with no mode set and without draining. Both lines are
// therefore printed inside the call, the reload line included.
TEST_F(GoogleAdsHandlerTest, ADismissalWithoutAModeSaysAdModeDefault) {
    auto delegate = std::make_shared<ScreenAdContentDelegate>(screen);
    ads::InterstitialAd ad("unit/1");
    delegate->adDidDismissFullScreenContent(ad);
    EXPECT_THAT(lines(), ElementsAre("debug:Ad did dismiss full screen content. mode:  adModeDefault",
                                     "debug:Ad loadInterstitialAd in " + named(screen) + " false"));
    // A screen that has gone hears nothing.
    console->clear();
    // The only shared owner is a temporary, so the weak pointer has already expired when it is
    // used.
    std::weak_ptr<uikit::UIViewController> gone = std::make_shared<AdScreen>();
    // With its screen gone, the delegate neither prints nor reloads.
    ScreenAdContentDelegate(gone).adDidDismissFullScreenContent(ad);
    EXPECT_THAT(lines(), IsEmpty());
}

// Covers the rewarded load and show paths. A rewarded ad is loaded once and kept until shown. It
// is shown only when asked, and its reward is printed when the ad is closed.
TEST_F(GoogleAdsHandlerTest, RewardedAdsArePreloadedOnceAndShownOnlyOnRequest) {
    struct Case {
        std::string variant;
        ads::LoadOutcome outcome;
        bool show;
        std::vector<std::string> lines;  // "@" stands for the screen
        bool held;
    };
    const std::vector<Case> cases = {
        {"com.dovrel.ostvig", ads::LoadOutcome::success(), false, {"Rewarded ad loaded."}, true},
        {"com.dovrel.ostvig", ads::LoadOutcome::failure("Timeout."), false,
         {"Rewarded ad failed to load with error: Timeout."}, false},
        // Every other variant asks with an empty unit.
        {"com.dovrel.tessaly", ads::LoadOutcome::success(), false,
         {"Rewarded ad failed to load with error: Cannot load an ad without an ad unit ID."}, false},
        {"com.dovrel.ostvig", ads::LoadOutcome::success(), true,
         {"debug:Ad about to invoke showRewardedAd  @ true", "debug:Ad showRewardedAd in @ rewarded",
          "Rewarded ad loaded."},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant + (c.show ? " show" : ""));
        SetUp();
        useVariant(c.variant);
        sdk().setLoadOutcome(ads::AdFormat::rewarded, c.outcome);
        // Every rewarded ad loaded from here carries this reward, and the close prints it.
        sdk().setRewardOfLoadedAds(ads::AdReward{2.5, "gems"});
        handler().loadRewarded(screen, c.show);
        drain();
        EXPECT_EQ(lines(), withScreen(c.lines));
        EXPECT_EQ(handler().rewardedAd != nullptr, c.held);
        // at(0) throws when no load was made, which fails the case. The unit asked for is
        // rewardedUnitId(), which is empty for tessaly.
        EXPECT_EQ(sdk().loads().at(0).adUnitID, GoogleAdsHandler::rewardedUnitId());
        // A held rewarded ad is kept: no further load.
        handler().loadRewarded(screen, false);
        drain();
        // For example, after a failed first load nothing is held, so this call loads again and the
        // count is 2.
        EXPECT_EQ(sdk().loadCount(ads::AdFormat::rewarded), c.held ? 1u : 2u);
        if (c.show) {
            ASSERT_NE(adOnScreen(), nullptr);
            EXPECT_EQ(adOnScreen()->ad(), handler().rewardedAd);
            EXPECT_EQ(handler().mode, adMode::rewarded);
            console->clear();
            adOnScreen()->close();
            drain();
            // Closing a shown rewarded ad prints the amount and the type of its reward.
            EXPECT_THAT(lines(), ElementsAre("Rewarded 2.5 gems"));
        }
    }
}

// showRewarded sets the mode and prints its line at once, as the checks before draining show, even
// when no rewarded ad is held.
TEST_F(GoogleAdsHandlerTest, ShowRewardedSetsTheModeEvenWithNothingToShowAndPrintsAMissingRewardAsZero) {
    useVariant("com.dovrel.ostvig");
    handler().showRewarded(screen);
    EXPECT_EQ(handler().mode, adMode::rewarded);
    EXPECT_THAT(lines(), ElementsAre("debug:Ad showRewardedAd in " + named(screen) + " rewarded"));
    drain();
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // Loaded ads now carry no reward, so closing prints an amount of 0 and an empty type.
    sdk().setRewardOfLoadedAds(std::nullopt);
    handler().loadRewarded(screen, false);
    drain();
    handler().showRewarded(screen);
    drain();
    ASSERT_NE(adOnScreen(), nullptr);
    console->clear();
    adOnScreen()->close();
    drain();
    EXPECT_THAT(lines(), ElementsAre("Rewarded 0 "));
}

}  // namespace
}  // namespace pravix
