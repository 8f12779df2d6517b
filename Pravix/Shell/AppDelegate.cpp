/*
 * Runs the app's launch sequence: sets up the analytics backend, ads and the default language,
 * bumps the stored launch counter, then asks the API client for a login token for this device. The
 * token request is answered later through the static handleTokenResponse, which keeps the token in
 * the module's launchToken or prints the error.
 */
#include "Pravix/Shell/AppDelegate.h"

#include <cstdint>
#include <limits>

#include "Platform/Firebase/FirebaseApp.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Pravix/Features/ApiClient.h"
#include "Pravix/Features/GoogleAdsHandler.h"
#include "Pravix/Features/JWTTokenRequest.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/ModuleState.h"

namespace pravix {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::uikit::UIApplication& /*application*/,
                                                           const platform::uikit::LaunchOptions& /*options*/) {
    platform::firebase::FirebaseApp::configure();
    refreshFlag = true;
    GoogleAdsHandler::shared().startAds();
    platform::localization::LanguageSwitcher::shared().setDefaultLanguage("en");

    // The counter stops at the largest value rather than wrapping to a negative count.
    const std::int64_t count = loadCount();
    // Saturating increment: at the int64 maximum the stored count stays at the maximum, otherwise
    // it becomes count + 1, for example 41 to 42.
    const std::int64_t next = count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
    platform::foundation::UserDefaults::standard().set(next, "loadcount");

    // The request names the device by its vendor identifier, so the token belongs to this device
    // rather than to a signed-in user.
    JWTTokenRequest request;
    request.ispremium = true;
    request.operation = "login";
    request.username = deviceIdentifier();
    ApiClient::shared().requestToken(request, &AppDelegate::handleTokenResponse);
    return true;
}

void AppDelegate::handleTokenResponse(const ApiResponse<TokenResponse>& response) {
    using platform::foundation::Console;
    if (!response.isSuccess()) {
        Console::print("Error: " + response.error().localizedDescription());
        return;
    }
    const TokenResponse& reply = response.value();
    // Only the reply's redacted description is printed; the token itself goes only into
    // launchToken.
    Console::print("Success with data: " + reply.redactedDescription() + ", " + deviceIdentifier());
    launchToken = reply.token;
}

}  // namespace pravix
