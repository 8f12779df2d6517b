/*
 * Tests the ad layer against the shared MobileAds object, whose scripted load outcomes and reward
 * decide what loads deliver, and which records the starts and loads it was asked for. Loads,
 * presentations and their failures all answer through the main queue, so each test checks that
 * nothing arrived inside the call and then drains. The fixture resets the queue to its virtual
 * clock, the application and MobileAds before and after each test, and puts a visible window with
 * a root screen in place. Table-driven tests call SetUp again per case to start from that state.
 */
#include "Platform/Ads/MobileAds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Ads/AdScreenViewController.h"
#include "Platform/Ads/InterstitialAd.h"
#include "Platform/Ads/RewardedAd.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform::ads {
namespace {

using ::testing::ElementsAre;
using dispatch::MainQueue;

// Writes every callback into a log as "<event>" or "<event>: <error>".
class RecordingDelegate : public FullScreenContentDelegate {
public:
    // Keeps a reference to the fixture's log, which outlives every ad a test makes.
    explicit RecordingDelegate(std::vector<std::string>& log) : log_(log) {}
    void adDidFailToPresentFullScreenContentWithError(FullScreenPresentingAd&, const AdError& error) override {
        log_.push_back("didFail: " + error.localizedDescription);
    }
    void adWillPresentFullScreenContent(FullScreenPresentingAd&) override { log_.push_back("willPresent"); }
    void adWillDismissFullScreenContent(FullScreenPresentingAd&) override { log_.push_back("willDismiss"); }
    void adDidDismissFullScreenContent(FullScreenPresentingAd&) override { log_.push_back("didDismiss"); }

private:
    std::vector<std::string>& log_;
};

class MobileAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(dispatch::ClockMode::Virtual);
        uikit::UIApplication::shared().reset();
        ads().reset();
        log.clear();
        window = std::make_shared<uikit::UIWindow>();
        screen = std::make_shared<uikit::UIViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Lets the window's presentation of its root settle before a test presents anything.
        drain();
    }
    void TearDown() override {
        window.reset();
        MainQueue::shared().reset(dispatch::ClockMode::Virtual);
        uikit::UIApplication::shared().reset();
        ads().reset();
    }

    static MobileAds& ads() { return MobileAds::shared(); }
    static void drain() { MainQueue::shared().drain(); }

    // A loaded interstitial that reports to the log.
    std::shared_ptr<InterstitialAd> interstitial() {
        auto ad = std::make_shared<InterstitialAd>("unit/1");
        ad->setFullScreenContentDelegate(std::make_shared<RecordingDelegate>(log));
        return ad;
    }

    std::shared_ptr<AdScreenViewController> adScreenOn(const std::shared_ptr<uikit::UIViewController>& presenter) {
        // Null when nothing is presented or when what is presented is no ad screen.
        return std::dynamic_pointer_cast<AdScreenViewController>(presenter->presentedViewController());
    }

    platform::foundation::ConsoleCapture console;
    std::vector<std::string> log;
    std::shared_ptr<uikit::UIWindow> window;
    std::shared_ptr<uikit::UIViewController> screen;
};

TEST_F(MobileAdsTest, StartRecordsTheTestDevicesAndAnswersLater) {
    ads().requestConfiguration().testDeviceIdentifiers = {"0123456789ABCDEF0123456789ABCDEF"};
    bool answered = false;
    // start marks the SDK started at once but calls its completion only from the queue.
    ads().start([&] { answered = true; });
    EXPECT_TRUE(ads().isStarted());
    EXPECT_FALSE(answered);
    drain();
    EXPECT_TRUE(answered);
    ads().requestConfiguration().testDeviceIdentifiers.clear();
    // A second start counts too, and the test devices recorded are those of the latest start.
    ads().start();
    EXPECT_EQ(ads().startCount(), 2u);
    EXPECT_TRUE(ads().testDevicesAtStart().empty());
}

TEST_F(MobileAdsTest, LoadsAnswerLaterAsScripted) {
    struct Case {
        AdFormat format;
        std::string unit;
        LoadOutcome interstitialOutcome;
        LoadOutcome rewardedOutcome;
        std::optional<std::string> error;  // absent: an ad for the unit
    };
    // Both formats get an outcome in each case, but only the one matching the loaded format is
    // used: the first case's rewarded failure is never seen.
    const std::vector<Case> cases = {
        {AdFormat::interstitial, "unit/1", LoadOutcome::success(), LoadOutcome::failure("r"), std::nullopt},
        {AdFormat::interstitial, "unit/1", LoadOutcome::failure("No fill."), LoadOutcome::success(), "No fill."},
        {AdFormat::rewarded, "unit/2", LoadOutcome::failure("i"), LoadOutcome::success(), std::nullopt},
        {AdFormat::rewarded, "unit/2", LoadOutcome::success(), LoadOutcome::failure("Timeout."), "Timeout."},
        // An empty unit never gives an ad, whatever the script says.
        {AdFormat::interstitial, "", LoadOutcome::success(), LoadOutcome::success(),
         "Cannot load an ad without an ad unit ID."},
        {AdFormat::rewarded, "", LoadOutcome::success(), LoadOutcome::success(),
         "Cannot load an ad without an ad unit ID."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit + " " + c.error.value_or("ad"));
        // Resets everything, the load records included, so each case sees exactly one load.
        SetUp();
        ads().setLoadOutcome(AdFormat::interstitial, c.interstitialOutcome);
        ads().setLoadOutcome(AdFormat::rewarded, c.rewardedOutcome);
        bool answered = false;
        std::shared_ptr<FullScreenPresentingAd> ad;
        std::optional<AdError> error;
        auto record = [&](std::shared_ptr<FullScreenPresentingAd> loaded, std::optional<AdError> failure) {
            answered = true;
            EXPECT_NE(loaded == nullptr, failure == std::nullopt) << "exactly one of ad and error";
            ad = std::move(loaded);
            error = std::move(failure);
        };
        if (c.format == AdFormat::interstitial) {
            InterstitialAd::load(c.unit, Request{}, record);
        } else {
            RewardedAd::load(c.unit, Request{}, record);
        }
        EXPECT_FALSE(answered) << "answered inside the call";
        drain();
        ASSERT_TRUE(answered);
        if (c.error) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->localizedDescription, *c.error);
        } else {
            ASSERT_NE(ad, nullptr);
            EXPECT_EQ(ad->format(), c.format);
            EXPECT_EQ(ad->adUnitID(), c.unit);
        }
        // Even the load refused for an empty unit is recorded, once, under its format.
        ASSERT_EQ(ads().loads().size(), 1u);
        EXPECT_EQ(ads().loads()[0].adUnitID, c.unit);
        EXPECT_EQ(ads().loadCount(c.format), 1u);
    }
}

TEST_F(MobileAdsTest, AnInterstitialIsShownFullScreenAndReportsItsLifeInOrder) {
    auto ad = interstitial();
    // Presentation puts the ad screen up at once, animated and full screen, but willPresent waits
    // for the queue.
    ad->presentFromRootViewController(screen);
    auto adScreen = adScreenOn(screen);
    ASSERT_NE(adScreen, nullptr);
    EXPECT_EQ(adScreen->ad(), ad);
    EXPECT_EQ(adScreen->modalPresentationStyle(), uikit::UIModalPresentationStyle::FullScreen);
    EXPECT_TRUE(adScreen->lastTransitionAnimated());
    EXPECT_TRUE(log.empty()) << "a callback inside the presenting call";
    drain();
    EXPECT_THAT(log, ElementsAre("willPresent"));
    EXPECT_TRUE(adScreen->isVisible());
    EXPECT_EQ(ad->screen(), adScreen);

    // Tapping the close button reports willDismiss right away, while didDismiss arrives from the
    // queue.
    adScreen->closeButton->sendActions(uikit::UIControlEvent::TouchUpInside);
    adScreen->close();  // a second close counts for nothing
    EXPECT_THAT(log, ElementsAre("willPresent", "willDismiss"));
    drain();
    EXPECT_THAT(log, ElementsAre("willPresent", "willDismiss", "didDismiss"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The ad does not keep its closed screen alive: once the test drops its pointer, screen() is
    // null.
    adScreen.reset();
    EXPECT_EQ(ad->screen(), nullptr);
    EXPECT_TRUE(ad->hasBeenPresented());
}

TEST_F(MobileAdsTest, RefusedPresentationsReportAFailureLater) {
    // Each case breaks presentation in one way; every refusal is silent inside the call and
    // reaches the delegate as didFail after a drain.
    enum class Refusal { presenterBusy, shownBefore, noRoot };
    struct Case {
        Refusal refusal;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Refusal::presenterBusy, "The view controller cannot present the ad: it is already presenting."},
        {Refusal::shownBefore, "The ad has already been shown."},
        {Refusal::noRoot, "The ad has no view controller to be presented from."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        SetUp();
        // Cleared so the busy case sees only the UI kit's own refusal line.
        console.clear();
        auto ad = interstitial();
        auto other = std::make_shared<uikit::UIViewController>();
        switch (c.refusal) {
        case Refusal::presenterBusy:
            // The screen already presents another controller, so the ad cannot be put up and the
            // other one stays.
            screen->presentViewController(other, false);
            drain();
            ad->presentFromRootViewController(screen);
            EXPECT_EQ(screen->presentedViewController(), other);
            EXPECT_FALSE(console.lines().empty()) << "the UI kit says why it refused";
            break;
        case Refusal::shownBefore:
            ad->presentFromRootViewController(screen);
            // After a full first show, the log is cleared so only the second attempt's failure is
            // checked.
            adScreenOn(screen)->close();
            drain();
            log.clear();
            ad->presentFromRootViewController(screen);
            EXPECT_EQ(screen->presentedViewController(), nullptr);
            break;
        case Refusal::noRoot:
            ad->presentFromRootViewController(nullptr);
            break;
        }
        EXPECT_TRUE(log.empty());
        drain();
        EXPECT_THAT(log, ElementsAre("didFail: " + c.error));
    }
}

TEST_F(MobileAdsTest, ARewardedAdCarriesItsRewardAndGrantsItWhenClosed) {
    struct Case {
        std::optional<AdReward> reward;
    };
    // One ad loaded with a reward and one without; the reward comes from what MobileAds hands to
    // loaded ads.
    for (const auto& c : {Case{AdReward{5, "gems"}}, Case{std::nullopt}}) {
        SetUp();
        ads().setRewardOfLoadedAds(c.reward);
        std::shared_ptr<RewardedAd> ad;
        RewardedAd::load("unit/2", Request{}, [&](std::shared_ptr<RewardedAd> loaded, std::optional<AdError>) {
            ad = std::move(loaded);
        });
        drain();
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->adReward().has_value(), c.reward.has_value());
        if (c.reward) {
            EXPECT_EQ(ad->adReward()->amount, c.reward->amount);
            EXPECT_EQ(ad->adReward()->type, c.reward->type);
        }
        ad->setFullScreenContentDelegate(std::make_shared<RecordingDelegate>(log));
        // The earned handler runs when the ad closes, after willDismiss and before didDismiss,
        // whether the ad carries a reward or not.
        ad->presentFromRootViewController(screen, [&] { log.push_back("earned"); });
        drain();
        adScreenOn(screen)->close();
        drain();
        EXPECT_THAT(log, ElementsAre("willPresent", "willDismiss", "earned", "didDismiss"));
    }
}

}  // namespace
}  // namespace platform::ads
