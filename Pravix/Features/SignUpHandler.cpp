/*
 * Carries a user through Sign in with Apple or Google into the module's user texts, user defaults
 * and the profile document. An Apple sign-in starts in appleSignIn and then checks the credential.
 * The answer is moved to the main queue, where handleCredentialState fills the texts.
 * completeAppleSignIn then writes the profile or, lacking an e-mail, looks the user up by id and
 * lets restoreUserFromQuery take the texts found. A Google sign-in ends in googleSignupCompletion,
 * which stores and writes in one step. Every step shares the globals userName, userEmail and
 * userImage.
 */
#include "Pravix/Features/SignUpHandler.h"

#include "Platform/AuthenticationServices/ASAuthorizationController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/Query.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Features/FirestoreTaskHandler.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/WebHelpers.h"
#include "Pravix/WebScreens/PreferencesViewController.h"

namespace pravix {

std::optional<std::string> userName;
std::optional<std::string> userEmail;
std::optional<std::string> userImage;

namespace {

namespace as = platform::authenticationservices;
namespace firebase = platform::firebase;
using platform::foundation::Console;
using platform::foundation::PropertyList;

// A key-value write of a text: an absent text removes the key.
void store(const std::optional<std::string>& text, const std::string& key) {
    auto& defaults = platform::foundation::UserDefaults::standard();
    if (text) {
        defaults.set(*text, key);
    } else {
        defaults.removeObjectForKey(key);
    }
}

void clickLaunchScreenButton(const PreferencesViewController& screen) {
    // The web view is held weakly; once it has gone the click is skipped without notice.
    if (auto webView = screen.webV.lock()) {
        injectJS(*webView, SignUpHandler::launchScreenClickScript);
    }
}

void showCredentialAlert(PreferencesViewController& screen, const char* message) {
    // The alert is titled with the app's display name. The message and the single OK button are
    // localized, and OK does nothing beyond closing the alert.
    auto alert = platform::uikit::UIAlertController::create(appDisplayName(), localizedText(message));
    alert->addAction(
        platform::uikit::UIAlertAction{localizedText("OK"), platform::uikit::UIAlertActionStyle::Default, nullptr});
    screen.presentViewController(alert, true);
}

// The field as text, else `current`, else a single blank.
std::string textField(const firebase::DocumentData& fields, const std::string& name,
                      const std::optional<std::string>& current) {
    // For example, a "userImage" field holding a number falls back to `current`; with `current`
    // absent too, the result is " ".
    const auto found = fields.find(name);
    if (found != fields.end()) {
        if (const std::string* text = found->second.stringIf()) {
            return *text;
        }
    }
    return current.value_or(" ");
}

}  // namespace

SignUpHandler& SignUpHandler::shared() {
    // A function-local static built on the first call; C++ makes that first construction happen
    // once.
    static SignUpHandler instance;
    return instance;
}

void SignUpHandler::appleSignIn(const std::shared_ptr<platform::uikit::UIViewController>& screen) {
    const as::ASAuthorizationAppleIDProvider provider;
    auto request = provider.createRequest();
    request->requestedScopes = {as::ASAuthorizationScope::fullName, as::ASAuthorizationScope::email};
    auto controller = as::ASAuthorizationController::create({request});
    // A screen that is not a preference screen still starts the request, only with no delegate or
    // presentation anchor set here.
    if (auto preferences = std::dynamic_pointer_cast<PreferencesViewController>(screen)) {
        controller->delegate = preferences;
        controller->presentationContextProvider = preferences;
    }
    controller->performRequests();
}

void SignUpHandler::checkCredentialState(const std::shared_ptr<AppleIDCredential>& credential,
                                         const std::shared_ptr<PreferencesViewController>& screen) {
    const as::ASAuthorizationAppleIDProvider provider;
    // The provider answers on its own queue; nothing below may touch app state before the hop. The
    // screen moves on with the hop, so that it is never released off the main queue.
    provider.getCredentialState(credential->user, [credential, screen](CredentialState state, auto /*error*/) mutable {
        platform::dispatch::MainQueue::shared().async(
            [state, credential = std::move(credential), screen = std::move(screen)] {
                SignUpHandler::shared().handleCredentialState(state, credential, screen);
            });
    });
}

void SignUpHandler::handleCredentialState(CredentialState state, const std::shared_ptr<AppleIDCredential>& credential,
                                          const std::shared_ptr<PreferencesViewController>& screen) {
    // The alert cases and completeAppleSignIn dereference the screen, so it must not be null.
    switch (state) {
        case CredentialState::revoked:
            showCredentialAlert(*screen, "The Apple ID credential is revoked.");
            return;
        case CredentialState::notFound:
            showCredentialAlert(*screen, "Login In failed. Please try again");
            return;
        case CredentialState::transferred:
            return;
        case CredentialState::authorized:
            break;
    }
    Console::print("User id is " + credential->user + " \n Full Name is " +
                   as::optionalDescription(credential->fullName) + " \n Email id is " +
                   as::optionalDescription(credential->email));
    appleUserId = credential->user;
    store(appleUserId, "appleUserId");
    // Apple gives no image here, so an image left from an earlier Google sign-in is cleared, and
    // the profile-write path removes its key.
    userImage.reset();
    const auto& name = credential->fullName;
    // Always set, even without a name: "Ana" with no family name gives "Ana ", and no name at all
    // gives " ". So only the e-mail decides which path completeAppleSignIn takes.
    userName = (name ? name->givenName.value_or("") : "") + " " + (name ? name->familyName.value_or("") : "");
    userEmail = credential->email;
    completeAppleSignIn(screen);
}

void SignUpHandler::completeAppleSignIn(const std::shared_ptr<PreferencesViewController>& screen) {
    // The texts are written to the defaults before the document update is asked for, and that
    // update is not waited on.
    if (userName && userEmail) {
        store(userImage, "userImage");
        store(userName, "userName");
        store(userEmail, "userEmail");
        firebase::DocumentData fields{{"userName", *userName}, {"userEmail", *userEmail}};
        if (appleUserId) {
            fields.emplace("uniqueId", *appleUserId);
        }
        FirestoreTaskHandler::shared().updateDocument(0, *userEmail, std::move(fields));
    } else {
        FirestoreTaskHandler::shared()
            .collectionReference(0)
            .whereField("uniqueId", PropertyList(appleUserId.value_or("")))
            .getDocuments([screen](std::optional<firebase::QuerySnapshot> snapshot,
                                   std::optional<firebase::FirestoreError> error) {
                SignUpHandler::shared().restoreUserFromQuery(snapshot, error, screen);
            });
    }
    // At once, without waiting for the write or the query.
    clickLaunchScreenButton(*screen);
}

void SignUpHandler::restoreUserFromQuery(const std::optional<firebase::QuerySnapshot>& snapshot,
                                         const std::optional<firebase::FirestoreError>& error,
                                         const std::shared_ptr<PreferencesViewController>& screen) {
    // A failure or a missing answer clicks the launch-screen button once more, after the click
    // completeAppleSignIn already made, and changes no user text.
    if (error || !snapshot) {
        clickLaunchScreenButton(*screen);
        Console::print("Error getting documents: " + (error ? error->description() : std::string("no answer")));
        return;
    }
    // Each document overrides the one before it, field by field: a field missing from a later
    // document keeps the earlier one's value through textField. No documents leaves the texts and
    // the defaults as they were.
    for (const auto& document : snapshot->documents) {
        Console::print(document.documentID() + " => " + firebase::dictionaryDescription(document.data()));
        userImage = textField(document.data(), "userImage", userImage);
        userName = textField(document.data(), "userName", userName);
        userEmail = textField(document.data(), "userEmail", userEmail);
        store(userImage, "userImage");
        store(userName, "userName");
        store(userEmail, "userEmail");
    }
}

void SignUpHandler::googleSignupCompletion(const std::optional<platform::googlesignin::GIDSignInResult>& result,
                                           const std::optional<platform::googlesignin::GIDSignInError>& error) {
    // A failure prints and changes nothing; a failure with no error value prints just "error".
    if (error || !result || !result->user) {
        Console::print(error ? error->localizedDescription() : std::string("error"));
        return;
    }
    const auto& user = *result->user;
    googleUserId = user.userID;
    // A user without a profile clears all three texts, and store below then removes their keys.
    userImage = user.profile ? user.profile->imageURL(profileImageDimension) : std::nullopt;
    userName = user.profile ? std::optional<std::string>(user.profile->name()) : std::nullopt;
    userEmail = user.profile ? std::optional<std::string>(user.profile->email()) : std::nullopt;
    store(googleUserId, "googleUserId");
    store(userImage, "userImage");
    store(userName, "userName");
    store(userEmail, "userEmail");
    if (userName && userEmail) {
        // A profile without an image, or a user without an id, leaves that field as it was.
        firebase::DocumentData fields{{"userName", *userName}, {"userEmail", *userEmail}};
        if (userImage) {
            fields.emplace("userImage", *userImage);
        }
        if (googleUserId) {
            fields.emplace("uniqueId_g", *googleUserId);
        }
        FirestoreTaskHandler::shared().updateDocument(0, *userEmail, std::move(fields));
    }
}

}  // namespace pravix
