#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "Platform/GoogleSignIn/GIDSignIn.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "Pravix/Features/SignUpHandler.h"
#include "tests/Pravix/WebScreens/PreferencesViewControllerTestFixture.h"
#include "tests/support/SignInTestServer.h"

namespace pravix::test {

// The onboarding page's screen on display, both sign-ins pointed at local providers that approve
// or cancel as each test says (followed without a browser), an empty in-memory document database,
// and the signed-in user's texts as at launch.
class SignUpFixture : public PreferencesFixture {
protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        writeResource("Info.json", R"({"CFBundleDisplayName": "Pravix"})");
        useVariant("com.dovrel.tessaly");
        platform::openidconnect::AuthorizationBrowser::setOpener(nullptr);
        platform::authenticationservices::ASAuthorizationAppleIDProvider::configure(
            {providers.apple.issuer(), providers.apple.clientId(), providers.apple.issuer() + "/credential-state"});
        platform::googlesignin::GIDSignIn::sharedInstance().configure(
            {providers.google.issuer(), providers.google.clientId()});
        platform::firebase::Firestore::configure(std::make_unique<platform::firebase::SqliteDocumentStore>(""));
        appleUserId.reset();
        googleUserId.reset();
        userName.reset();
        userEmail.reset();
        userImage.reset();
        screen = present("onboarding");
    }

    void TearDown() override {
        screen.reset();
        platform::authenticationservices::ASAuthorizationAppleIDProvider::configure({});
        platform::googlesignin::GIDSignIn::sharedInstance().configure({});
        PreferencesFixture::TearDown();
    }

    // Runs the main loop until `done` holds.
    static void waitFor(const std::function<bool()>& done, double seconds = 20) {
        ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil(done, seconds)) << "timed out";
    }
    // Runs the main loop a little, for answers that must not come.
    static void settle() { platform::dispatch::MainQueue::shared().runUntil([] { return false; }, 0.1); }

    bool printedContaining(const std::string& part) const {
        for (const auto& line : console->lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::size_t clicks() const {
        const auto& scripts = engineOf(screen).evaluatedScripts();
        return static_cast<std::size_t>(
            std::count(scripts.begin(), scripts.end(), std::string(SignUpHandler::launchScreenClickScript)));
    }

    static std::optional<std::string> stored(const std::string& key) {
        return platform::foundation::UserDefaults::standard().stringForKey(key);
    }
    static bool has(const std::string& key) {
        return platform::foundation::UserDefaults::standard().objectForKey(key).has_value();
    }

    static platform::firebase::CollectionReference users() {
        return platform::firebase::Firestore::firestore().collection("apps/com.dovrel.tessaly/users");
    }
    static std::optional<platform::firebase::DocumentData> document(const std::string& id) {
        std::optional<platform::firebase::DocumentData> data;
        bool answered = false;
        users().document(id).getDocument([&](auto snapshot, auto) {
            answered = true;
            if (snapshot) {
                data = snapshot->data();
            }
        });
        waitFor([&] { return answered; });
        return data;
    }
    static void seed(const std::string& id, platform::firebase::DocumentData fields) {
        bool answered = false;
        users().document(id).setData(std::move(fields), [&](auto) { answered = true; });
        waitFor([&] { return answered; });
    }

    // Signs in with Apple from the screen and waits for the end of it: the click, an alert, or
    // (for a state that does nothing) the credential-state request having been answered.
    void signInWithApple() {
        const auto before = console->lines().size();
        SignUpHandler::shared().appleSignIn(screen);
        waitFor([&] {
            return clicks() > 0 || screen->presentedViewController() != nullptr ||
                   providerAnswered("/oidc/apple/credential-state") || console->lines().size() > before + 50;
        });
        settle();
    }

    // Signs in with Google as the sign-up link does and waits for the completion's effects.
    void signUpWithGoogle() {
        bool done = false;
        platform::googlesignin::GIDSignIn::sharedInstance().signIn(screen, [&done](auto result, auto error) {
            SignUpHandler::shared().googleSignupCompletion(result, error);
            done = true;
        });
        waitFor([&] { return done; });
        settle();
    }

    bool providerAnswered(const std::string& path) const {
        for (const auto& request : providers.server.requests()) {
            if (request.path == path) {
                return true;
            }
        }
        return false;
    }

    SignInTestServer providers;
    std::shared_ptr<PreferencesViewController> screen;
};

}  // namespace pravix::test
