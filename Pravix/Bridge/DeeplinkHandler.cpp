/*
 * Dispatches the web screens' navigations. A URL holding the configured bridge host is matched
 * against an ordered table of paths, and the first matching row either lets the navigation load
 * (the two legal pages) or runs its action and cancels. The match texts are the bridge host joined
 * to each path and are rebuilt only when the host changes. Each action gets a PageCommand of
 * references that last only for its call, so work run later (script callbacks, the main-queue
 * alert) captures copies. Most actions reach the page by running a script in a home screen's web
 * view, held weakly, so it may already be gone.
 */
#include "Pravix/Bridge/DeeplinkHandler.h"

#include <exception>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/FavouriteCommands.h"
#include "Pravix/Bridge/PageCommandRecords.h"
#include "Pravix/Bridge/PayloadForms.h"
#include "Pravix/Bridge/RecipeCommands.h"
#include "Pravix/Features/GoogleAdsHandler.h"
#include "Pravix/Screens/SettingsViewController.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/Variants.h"
#include "Pravix/WebScreens/ShowAlert.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "Pravix/WebScreens/AutoDismissModalVC.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace webkit = platform::webkit;
using foundation::Console;

namespace {

// The system sound that every feedback call in this file plays.
constexpr platform::audiotoolbox::SystemSoundID feedbackSound = 1520;

void playFeedbackSound() {
    platform::audiotoolbox::audioServicesPlaySystemSound(feedbackSound);
}

// The screen's web view when the screen is a home screen (and its web view is still there).
std::shared_ptr<webkit::WKWebView> homeWebView(const PageCommand& command) {
    // Null when the screen is null or not a HomeWVC, and when its weakly held web view has been
    // released; callers then do nothing.
    auto home = std::dynamic_pointer_cast<HomeWVC>(command.screen);
    return home ? home->webView.lock() : nullptr;
}

}  // namespace

// A function-local static, so the one instance is made on the first call and its construction is
// not raced by a second caller.
DeeplinkHandler& DeeplinkHandler::shared() {
    static DeeplinkHandler instance;
    return instance;
}

// The table is built once and never changes; the row's index here is also its index in matchTexts.
const std::array<DeeplinkHandler::CommandRow, DeeplinkHandler::rowCount>& DeeplinkHandler::commandTable() {
    namespace fav = favouriteCommands;
    namespace recipe = recipeCommands;
    // The order is the contract: pages rely on the first match winning.
    static const std::array<CommandRow, rowCount> table = {{
        {"/wellness/privacy.php", nullptr},
        {"/wellness/terms.php", nullptr},
        {"/navigate-back", &navigateBack},
        {"/load-home", &loadHome},
        {"/settings", &showSettings},
        {"/give-token", &giveToken},
        {"/show-toast", &showToast},
        {"/regenerate", &regenerate},
        {"/reload", &reload},
        {"/fav/", &fav::addFavourite},
        {"/remove-fav", &fav::removeFavourite},
        {"/download-all/", &fav::downloadAll},
        {"/download/", &fav::download},
        {"/share/", &fav::share},
        {"/remove-recipe", &recipe::removeRecipe},
        {"/fav-list", &fav::showFavouritesList},
        {"/load-favimage", &fav::loadFavouriteImage},
        {"/go-back", &goBack},
        {"/copy/", &copyText},
        {"/load-generated", &recipe::loadGenerated},
        {"/generate", &recipe::generate},
        {"/favorite/", &recipe::favoriteRecipe},
        {"/unfavorite/", &recipe::unfavoriteRecipe},
        {"/load-favourites", &recipe::loadFavourites},
        {"/fridgegoback", &recipe::fridgeGoBack},
        {"/workoutCategory/", &recipe::workoutCategory},
        {"/create/", &createResult},
    }};
    return table;
}

const std::array<std::string, DeeplinkHandler::rowCount>& DeeplinkHandler::matchTexts() {
    // Made once per bridge host: the host only changes when a new configuration is installed.
    static std::string madeFor;
    static std::array<std::string, rowCount> texts;
    const std::string& bridgeHost = appConfig().bridgeHost;
    // The empty first text marks the first call; a changed host rebuilds every text. For example,
    // with host "bridge" the text for the third row becomes "bridge/navigate-back".
    if (texts.front().empty() || madeFor != bridgeHost) {
        for (std::size_t i = 0; i < rowCount; ++i) {
            texts[i] = bridgeHost;
            texts[i] += commandTable()[i].path;
        }
        madeFor = bridgeHost;
    }
    return texts;
}

const DeeplinkHandler::CommandRow* DeeplinkHandler::matchingRow(std::string_view url) {
    const auto& texts = matchTexts();
    for (std::size_t i = 0; i < rowCount; ++i) {
        // The whole URL text is searched, payload included. A payload that itself holds another
        // row's match text can therefore select an earlier row, which is why the table's order
        // decides the outcome.
        if (url.find(texts[i]) != std::string_view::npos) {
            return &commandTable()[i];
        }
    }
    return nullptr;
}

void DeeplinkHandler::handleNavigation(const std::shared_ptr<SharedFeaturesVC>& screen, const std::string& url,
                                       webkit::WKDecisionHandler decisionHandler, const CommandSender& sender) const {
    Console::print("\u2728", url);
    const std::string& bridgeHost = appConfig().bridgeHost;
    // With no bridge host configured, every navigation is allowed and no command can run.
    if (bridgeHost.empty() || url.find(bridgeHost) == std::string::npos) {
        Console::print("allow");
        decisionHandler.allow();
        return;
    }
    Console::print("catch all");
    // A bridge URL that matches no row falls through to the cancel below without any action, so
    // unknown commands never load.
    const CommandRow* row = matchingRow(url);
    // The legal pages are the only rows without an action; they load like ordinary pages.
    if (row && !row->action) {
        Console::print("allow");
        decisionHandler.allow();
        return;
    }
    // A refused sender still has its navigation cancelled, so the bridge URL never loads.
    if (row && !sender.mayCommand()) {
        Console::print("refused page command from " + sender.description());
    } else if (row) {
        // Nothing may escape into the web view's callback, and the navigation must be answered.
        try {
            // The row's offset from the table's start picks its match text. The PageCommand holds
            // references to this call's screen and URL and to that static text, valid only while
            // the action runs. Only std::exception is caught here.
            row->action(PageCommand{screen, url, matchTexts()[static_cast<std::size_t>(row - commandTable().data())]});
        } catch (const std::exception& error) {
            Console::print(std::string("page command failed: ") + error.what());
        }
    }
    // Reached by a refused sender, an unmatched bridge URL, a finished action and a failed action
    // alike, so the handler is answered once on every such path.
    Console::print("cancel");
    decisionHandler.cancel();
}

void DeeplinkHandler::navigateBack(const PageCommand& command) {
    if (auto page = homeWebView(command)) {
        page->goBack();
    }
}

void DeeplinkHandler::loadHome(const PageCommand& command) {
    // Only the nivomar variant calls loadPage without the refresh argument; others pass
    // refreshFlag. With the flag set, the script is "loadPage(true, true, true)".
    const bool enhancer = mainBaseBundleIdentifier() == variants::nivomar;
    const std::string script = enhancer ? std::string("loadPage(false, false)")
                                        : std::string("loadPage(true, true, ") + (refreshFlag ? "true" : "false") + ")";
    auto page = homeWebView(command);
    if (!page) {
        return;
    }
    // The script and match text are captured by value because the callback runs after the
    // command's references have gone.
    page->evaluateJavaScript(script, [script, matchText = command.matchText](std::optional<webkit::ScriptValue>,
                                                                               std::optional<webkit::WKError> error) {
        if (error) {
            Console::print(error->localizedDescription + " in " + matchText + " " + script);
        } else {
            // The flag is cleared only when the script ran without error, so a failed load keeps
            // asking for a refresh on the next one.
            refreshFlag = false;
        }
    });
}

void DeeplinkHandler::showSettings(const PageCommand& command) {
    playFeedbackSound();
    // The sound plays before the checks, so it is heard even when no settings screen can be shown.
    auto storyboard = command.screen ? command.screen->storyboard() : nullptr;
    if (!storyboard) {
        return;  // a screen made in code has no storyboard to take the settings from
    }
    if (auto settings = storyboard->instantiate<SettingsViewController>("SettingsViewController")) {
        command.screen->presentViewController(settings, true);
    }
}

void DeeplinkHandler::giveToken(const PageCommand& command) {
    playFeedbackSound();
    const std::string device = deviceIdentifier();
    Console::print("debug: requesting token:  " + device + " jwtToken");
    // Without a launch token, the device line is printed but nothing reaches the page.
    if (!launchToken) {
        return;
    }
    foundation::JsonEncoder encoder;
    // The record's keys are written as "device_id" and "token".
    encoder.keyEncodingStrategy = foundation::JsonKeyEncodingStrategy::ConvertToSnakeCase;
    auto json = encoder.encode(TokenPostRequest{device, *launchToken});
    if (!json) {
        Console::print(json.error().description());
        return;
    }
    if (!foundation::isValidUtf8(*json)) {
        Console::print(foundation::JsonError{foundation::JsonError::Kind::InvalidValue, "",
                                             "Failed to encode request to JSON string."}
                           .description());
        return;
    }
    auto page = homeWebView(command);
    if (!page) {
        return;
    }
    // The JSON object is spliced in as the script's argument, so the page receives it as an object
    // literal.
    page->evaluateJavaScript("triggerEncryption(" + *json + ")",
                             [matchText = command.matchText](std::optional<webkit::ScriptValue>,
                                                             std::optional<webkit::WKError> error) {
                                 if (error) {
                                     Console::print(error->localizedDescription + " in " + matchText);
                                 }
                             });
}

void DeeplinkHandler::showToast(const PageCommand& command) {
    // A payload that fails to decode and one without a message both end with the same console
    // line.
    auto toast = foundation::JsonDecoder().decode<ToastModel>(bridgePayloadData("show-toast/", command.url));
    if (!toast || !toast->message) {
        Console::print("error showing toast message");
        return;
    }
    const std::string message = *toast->message;
    Console::print("\U0001F64B\u2642\uFE0F " + message);
    auto screen = command.screen;
    // The alert is shown on a later turn of the main queue, after the navigation has already been
    // cancelled.
    platform::dispatch::MainQueue::shared().async([screen, message] {
        // The alert's action must not keep the screen that presents the alert.
        std::weak_ptr<SharedFeaturesVC> weakScreen = screen;
        // When the action runs, closePage() is called only if the screen still exists, is a home
        // screen and still has its web view.
        showAlert(screen, message, AlertType::error, [weakScreen] {
            auto home = std::dynamic_pointer_cast<HomeWVC>(weakScreen.lock());
            if (auto page = home ? home->webView.lock() : nullptr) {
                page->evaluateJavaScript("closePage()");
            }
        });
    });
}

void DeeplinkHandler::regenerate(const PageCommand& command) {
    if (auto page = homeWebView(command)) {
        page->evaluateJavaScript("reloadPage()");
    }
}

void DeeplinkHandler::reload(const PageCommand& command) {
    // Shows an interstitial only when none is preloaded yet; the page call does not wait for it.
    GoogleAdsHandler::shared().loadInterstitial(command.screen, true);
    if (auto page = homeWebView(command)) {
        page->evaluateJavaScript("reloadPage()");
    }
}

void DeeplinkHandler::goBack(const PageCommand& command) {
    // Only an article screen is dismissed; on any other screen this command does nothing.
    if (auto article = std::dynamic_pointer_cast<ArticleViewController>(command.screen)) {
        article->dismissViewController(true);
    }
}

void DeeplinkHandler::copyText(const PageCommand& command) {
    auto copy = foundation::JsonDecoder().decode<CopyModel>(bridgePayloadData("copy/", command.url));
    if (!copy || !copy->text) {
        return;
    }
    // The text is copied before the screen is checked, so a null screen still gets the copy and
    // the sound, only without the toast.
    platform::uikit::UIPasteboard::general().setString(*copy->text);
    playFeedbackSound();
    if (command.screen) {
        command.screen->presentViewController(promptCopiedToast(), true);
    }
}

void DeeplinkHandler::createResult(const PageCommand& command) {
    // A missing payload ends quietly; a payload that fails to decode prints its error.
    auto payload = payload::modePayload(command.url);
    if (!payload) {
        return;
    }
    auto mode = foundation::JsonDecoder().decode<ModeResponse>(*payload);
    if (!mode) {
        Console::print(mode.error().description());
        return;
    }
    Console::print(mode->description());
    // The record is printed either way, but only one carrying a model moves a home page on to its
    // result page.
    if (!mode->model) {
        return;
    }
    if (auto page = homeWebView(command)) {
        page->evaluateJavaScript("gotoResultPage()");
    }
}

}  // namespace pravix
