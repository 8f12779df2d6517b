#pragma once

#include <map>
#include <string>
#include <vector>

namespace pravix {

// Every value the app needs that is either the maker's own (hosts, store ids, ad ids) or would be a
// built-in secret. Compiled-in defaults keep the app runnable; `--config FILE` overrides them from
// JSON. Read on the main queue only, like the rest of the app state.
//
// To add a key: add a member with its default here, and one line to the key table in AppConfig.cpp.
struct AppConfig {
    // Reserved host of page-command navigations (the page bridge).
    std::string bridgeHost = "bridge.pravix.invalid";
    // Hosts that the preference pages navigate to.
    std::string signUpHost = "signup.pravix.invalid";
    std::string secondPrivacyHost = "privacy.pravix.invalid";
    std::string storiesHost = "stories.pravix.invalid";

    // App Store links: host, developer page id, and the application id per base bundle identifier
    // with "default" for every identifier without an own id.
    std::string appStoreHost = "apps.apple.com";
    std::string appStoreDeveloperId = "1000000099";
    std::map<std::string, std::string> appStoreIds = defaultAppStoreIds();

    // Base URLs of the maker's endpoints: scheme, host and optional port, no path (the app appends
    // the fixed paths).
    std::string tokenBaseURL = "https://token.pravix.invalid";
    std::string generationBaseURL = "https://generate.pravix.invalid";
    std::string onboardingBaseURL = "https://onboarding.pravix.invalid";
    // Access key of the generation endpoint; never committed, so empty by default.
    std::string generationAccessKey;

    // File of the payload-encryption key; empty means the bundle's resource "key" of type "pem".
    std::string keyFilePath;

    // The users' profile documents: empty keeps them in the data folder (SQLite); a
    // "postgresql://" URL keeps them in that PostgreSQL database, shared by every machine that
    // names it. The URL may hold a password: it is never printed.
    std::string documentDatabaseURL;

    // Sign-in (OpenID Connect): each provider's issuer (https, or http on this machine) and the
    // app's client id there, which is the maker's and so empty by default (sign-in then says it is
    // not set up). The Apple credential state is asked of appleCredentialStateURL.
    std::string appleSignInIssuer = "https://appleid.apple.com";
    std::string appleSignInClientId;
    std::string appleCredentialStateURL;
    std::string googleSignInIssuer = "https://accounts.google.com";
    std::string googleSignInClientId;
    // True: the app follows the sign-in page itself instead of opening the browser (runs where the
    // provider answers without a page, such as the endpoint stand-in told who approves).
    bool signInFollowsAuthorizationURL = false;

    // Ads: per base bundle identifier. A variant without an application id has no ads at all.
    std::map<std::string, std::string> adApplicationIds = defaultAdApplicationIds();
    std::map<std::string, std::string> interstitialUnitIds = defaultInterstitialUnitIds();
    std::map<std::string, std::string> rewardedUnitIds = defaultRewardedUnitIds();
    std::vector<std::string> adTestDeviceIdentifiers = {"0123456789ABCDEF0123456789ABCDEF"};

    static std::map<std::string, std::string> defaultAppStoreIds();
    static std::map<std::string, std::string> defaultAdApplicationIds();
    static std::map<std::string, std::string> defaultInterstitialUnitIds();
    static std::map<std::string, std::string> defaultRewardedUnitIds();
};

// Outcome of reading a configuration file: the config (defaults where the file says nothing or
// something unusable), the problems worth telling the user, and whether the file could be used at all.
struct AppConfigLoad {
    AppConfig config;
    std::vector<std::string> warnings;  // unknown keys, values of the wrong type; not fatal
    std::string error;                  // unreadable file or not a JSON object; empty when fine

    bool ok() const { return error.empty(); }
};

// Reads JSON text over the defaults.
AppConfigLoad parseAppConfig(const std::string& jsonText);
// Reads a file over the defaults.
AppConfigLoad loadAppConfigFile(const std::string& path);

// The configuration in force for the process (the defaults until one is installed).
const AppConfig& appConfig();
void setAppConfig(AppConfig config);

}  // namespace pravix
