/*
 * Drives the shared sign-in object against a local test provider, with answers that arrive only
 * when the main queue runs. SetUp configures the shared object with the provider's issuer and
 * client id. TearDown clears the page opener and the configuration, so the next test starts from
 * an unconfigured singleton. Each test starts signIn and then runs the queue until its outcome is
 * marked done. The tests check the user built from a finished sign-in and what a second sign-in
 * does to one still waiting.
 */
#include "Platform/GoogleSignIn/GIDSignIn.h"

#include <gtest/gtest.h>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "tests/support/SignInTestServer.h"

namespace platform::googlesignin {
namespace {

using openidconnect::AuthorizationBrowser;

class GIDSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
        GIDSignIn::sharedInstance().configure({providers.google.issuer(), providers.google.clientId()});
    }
    void TearDown() override {
        AuthorizationBrowser::setOpener(nullptr);
        GIDSignIn::sharedInstance().configure({});
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    }

    // Filled by a completion; done tells "not answered yet" apart from an answer that carries
    // neither a result nor an error.
    struct Outcome {
        std::optional<GIDSignInResult> result;
        std::optional<GIDSignInError> error;
        bool done = false;
    };

    pravix::test::SignInTestServer providers;
};

TEST_F(GIDSignInTest, TheUserComesFromTheIdTokenAndTheProfileNeedsTheEmail) {
    const struct {
        tools::ProviderUser user;
        bool profile;
    } cases[] = {
        {{"", "Ada Lovelace", "ada@example.org", "https://img.example/ada.png", ""}, true},
        {{"ada", "Ada Lovelace", "", "", ""}, false},
    };
    // The first case has an email and no id, so a profile is expected; the second has an id but no
    // email, so the user gets none.
    for (const auto& c : cases) {
        providers.google.approveAutomatically(c.user);
        Outcome outcome;
        GIDSignIn::sharedInstance().signIn(nullptr, [&](auto result, auto error) {
            outcome = {result, error, true};
        });
        EXPECT_FALSE(outcome.done) << "answered inside signIn";
        ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return outcome.done; }, 20));
        ASSERT_TRUE(outcome.result);
        const auto& user = *outcome.result->user;
        // The expected id is the subject the provider derives for this user, so the empty id of
        // the first case does not matter.
        EXPECT_EQ(user.userID, providers.google.subjectFor(c.user));
        ASSERT_EQ(user.profile.has_value(), c.profile);
        if (c.profile) {
            EXPECT_EQ(user.profile->name(), "Ada Lovelace");
            EXPECT_EQ(user.profile->email(), "ada@example.org");
            EXPECT_EQ(user.profile->imageURL(200), "https://img.example/ada.png?sz=200");
        }
    }
}

TEST_F(GIDSignInTest, ANewSignInEndsTheOneStillWaitingAsCancelledAndTakesItsPageAway) {
    int shown = 0;
    int closed = 0;
    // Counts the pages shown and hands back a closer that counts closes, so the test can see
    // whether the waiting sign-in's page is taken away.
    AuthorizationBrowser::setOpener([&](const openidconnect::AuthorizationPage&) {  // nobody answers
        ++shown;
        return std::optional<openidconnect::PageCloser>([&closed] { ++closed; });
    });
    Outcome first;
    GIDSignIn::sharedInstance().signIn(nullptr, [&](auto result, auto error) { first = {result, error, true}; });
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return shown == 1; }, 20));

    // The second sign-in opens no counted page; the provider cancels it by itself, so it ends on
    // its own.
    AuthorizationBrowser::setOpener(nullptr);
    providers.google.cancelAutomatically();
    Outcome second;
    GIDSignIn::sharedInstance().signIn(nullptr, [&](auto result, auto error) { second = {result, error, true}; });
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return first.done && second.done; }, 20));
    // Both end as canceled: the first because the second replaced it, the second because the
    // provider cancelled it.
    for (const Outcome* outcome : {&first, &second}) {
        EXPECT_FALSE(outcome->result);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, GIDSignInError::Code::canceled);
        EXPECT_EQ(outcome->error->localizedDescription(), "The sign-in was cancelled.");
    }
    // Only the first sign-in showed a page through the counting opener, so exactly one close is
    // expected.
    EXPECT_EQ(closed, 1) << "the first sign-in's page stays open";
}

}  // namespace
}  // namespace platform::googlesignin
