// Sign in with Apple through the authorization controller, against the local provider.
#include "Platform/AuthenticationServices/ASAuthorizationController.h"

#include <gtest/gtest.h>

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "tests/support/SignInTestServer.h"

namespace platform::authenticationservices {
namespace {

using openidconnect::AuthorizationBrowser;
using openidconnect::AuthorizationPage;
using openidconnect::PageCloser;

// Hears how one controller's authorization ended.
class Listener : public ASAuthorizationControllerDelegate {
public:
    // Each completion is counted, so a test can tell that a controller answered exactly once.
    void authorizationControllerDidCompleteWithAuthorization(ASAuthorizationController&,
                                                             const ASAuthorization& authorization) override {
        // Stays null if the credential is not an Apple ID credential.
        credential = std::dynamic_pointer_cast<ASAuthorizationAppleIDCredential>(authorization.credential);
        ++answers;
    }
    void authorizationControllerDidCompleteWithError(ASAuthorizationController&,
                                                     const ASAuthorizationError& failure) override {
        error = failure;
        ++answers;
    }

    std::shared_ptr<ASAuthorizationAppleIDCredential> credential;
    std::optional<ASAuthorizationError> error;
    int answers = 0;
};

class AuthorizationControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
        // The provider points at the test server's issuer and client, with no state endpoint.
        ASAuthorizationAppleIDProvider::configure({providers.apple.issuer(), providers.apple.clientId(), ""});
    }
    void TearDown() override {
        // The openers capture the test's locals by reference, so they are removed before those
        // locals go away.
        AuthorizationBrowser::setOpener(nullptr);
        ASAuthorizationAppleIDProvider::configure({});
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    }

    // A controller for one request with the full name and the e-mail, told to `listener`.
    static std::shared_ptr<ASAuthorizationController> signIn(const std::shared_ptr<Listener>& listener) {
        auto request = ASAuthorizationAppleIDProvider().createRequest();
        request->requestedScopes = {ASAuthorizationScope::fullName, ASAuthorizationScope::email};
        auto controller = ASAuthorizationController::create({request});
        controller->delegate = listener;
        controller->performRequests();
        return controller;
    }

    pravix::test::SignInTestServer providers;
};

// As one sheet at a time: a second sign-in ends the one still waiting for its page, and takes
// that page away, so no stale page is left to approve.
TEST_F(AuthorizationControllerTest, ANewSignInEndsTheOneStillWaitingAsCancelledAndTakesItsPageAway) {
    int shown = 0;
    int closed = 0;
    // The opener counts pages shown and returns a closer that counts closings; no page is ever
    // approved.
    AuthorizationBrowser::setOpener([&](const AuthorizationPage&) {  // nobody answers
        ++shown;
        return std::optional<PageCloser>([&closed] { ++closed; });
    });
    auto first = std::make_shared<Listener>();
    signIn(first);
    // Waits until the first sign-in's page is up, so the second sign-in starts while the first is
    // still waiting.
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return shown == 1; }, 20));

    // The opener is removed and the test provider is told to approve, so the second sign-in can
    // complete.
    AuthorizationBrowser::setOpener(nullptr);
    providers.apple.approveAutomatically({"", "Ada Lovelace", "ada@example.org", "", ""});
    auto second = std::make_shared<Listener>();
    signIn(second);
    // Both listeners must answer: the first with a cancellation, the second with a credential.
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return first->answers + second->answers == 2; }, 20));

    ASSERT_TRUE(first->error);
    EXPECT_EQ(first->error->code, ASAuthorizationError::Code::canceled);
    EXPECT_EQ(first->error->localizedDescription(), "The sign-in was cancelled.");
    EXPECT_EQ(closed, 1) << "the first sign-in's page stays open";
    // If the second sign-in failed, its error text is printed with the failure.
    ASSERT_TRUE(second->credential) << second->error->localizedDescription();
    EXPECT_EQ(second->credential->email, "ada@example.org");
    // The cancellation is the first sign-in's only answer.
    EXPECT_EQ(first->answers, 1);
}

}  // namespace
}  // namespace platform::authenticationservices
