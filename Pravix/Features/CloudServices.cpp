/*
 * Reads the installed app configuration once and hands each part to its platform service in turn:
 * the document database, the Apple sign-in provider, the Google sign-in instance, and, only when
 * the configuration asks for it, the authorization browser's opener.
 */
#include "Pravix/Features/CloudServices.h"

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Firebase/Firestore.h"
#include "Platform/GoogleSignIn/GIDSignIn.h"
#include "Platform/OpenIDConnect/AuthorizationBrowser.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

void configureCloudServices(const std::filesystem::path& dataDirectory) {
    const AppConfig& config = appConfig();
    platform::firebase::Firestore::configure({dataDirectory, config.documentDatabaseURL});
    platform::authenticationservices::ASAuthorizationAppleIDProvider::configure(
        {config.appleSignInIssuer, config.appleSignInClientId, config.appleCredentialStateURL});
    platform::googlesignin::GIDSignIn::sharedInstance().configure({config.googleSignInIssuer, config.googleSignInClientId});
    // When the flag is off, the browser's opener is left as it was.
    if (config.signInFollowsAuthorizationURL) {
        platform::openidconnect::AuthorizationBrowser::setOpener(nullptr);
    }
}

}  // namespace pravix
