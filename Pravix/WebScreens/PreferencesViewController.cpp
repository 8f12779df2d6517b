/*
 * Runs the preference pages' screen: setOutlet wires the scene's web view and close control,
 * viewDidLoad configures the web view and loads the page once for fileName, and each layout pass
 * sends the window's style to the page. Every navigation of the page comes to the policy method,
 * which looks first for answers, then for the fixed URLs, and hands the rest to runPathCommand by
 * the third part of the URL. Each of these paths answers the decision handler once, and any
 * command is refused unless the sender may command. Answers go into the standard user defaults
 * under "onboardPrefs", and decoded ones also under "userPersonaFromOnboarding".
 */
#include "Pravix/WebScreens/PreferencesViewController.h"

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/GoogleSignIn/GIDSignIn.h"
#include "Platform/Net/Reachability.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Features/SignUpHandler.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/Variants.h"
#include "Pravix/Shell/WebHelpers.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/PreferencePageCommands.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using foundation::Console;

namespace {

// Commands may come only from the main frame of the app's own pages: a page loaded in place from a
// link must not store answers, end the onboarding, start a sign-up or open pages. True (after a
// console line) when the sender may not command.
bool refusesCommandFrom(const CommandSender& sender) {
    if (sender.mayCommand()) {
        return false;
    }
    Console::print("refused preference command from " + sender.description());
    return true;
}

}  // namespace

// Variants other than the two named ones fall back to "onboarding".
std::string PreferencesViewController::pageFileName() {
    return variants::choice(mainBaseBundleIdentifier(),
                            {{variants::glasfen, "commentGPT"}, {variants::ruxmoor, "onboarding_CGPT"}}, "onboarding");
}

// Examples: "plan" gives pageType "plan" and fragment "plan"; "onboarding" gives pageType
// "onboarding" and no fragment.
PreferencesViewController::PageMode PreferencesViewController::pageMode(const std::string& name) {
    if (name == "changePref") {
        // The page reads "change" as pageType and finds "fromChat" as one more key after it.
        return {"change&fromChat", std::nullopt};
    }
    if (name == "plan" || name == "goals") {
        return {name, name};
    }
    return {name, std::nullopt};
}

std::string PreferencesViewController::nightModeScript(std::optional<uikit::UIUserInterfaceStyle> windowStyle) {
    // Only dark gives 1; light, unspecified and no window style all give 2.
    const int mode = windowStyle == uikit::UIUserInterfaceStyle::Dark ? 1 : 2;
    return "javascript:nightModeSwitch(" + std::to_string(mode) + ")";
}

bool PreferencesViewController::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    if (name == "webV") {
        webV = std::dynamic_pointer_cast<webkit::WKWebView>(view);
        return true;
    }
    if (name == "closeImg") {
        closeImg = std::dynamic_pointer_cast<uikit::UIImageView>(view);
        return true;
    }
    if (name == "closeBtn") {
        auto button = std::dynamic_pointer_cast<uikit::UIButton>(view);
        closeBtn = button;
        if (button) {
            // The scene's connection of the close control to close:.
            std::weak_ptr<PreferencesViewController> weakSelf = sharedAs<PreferencesViewController>();
            std::weak_ptr<uikit::UIButton> weakButton = button;
            // The closure holds only weak references, so it keeps neither the screen nor the
            // button alive; a tap after the screen has gone does nothing.
            button->addTarget(uikit::UIControlEvent::TouchUpInside, [weakSelf, weakButton] {
                if (auto self = weakSelf.lock()) {
                    self->close(weakButton.lock());
                }
            });
        }
        return true;
    }
    // Any other name goes to the base class's outlets.
    return UIViewController::setOutlet(name, view);
}

void PreferencesViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto page = webV.lock();
    // File access from file URLs is set before the outlet check, so it holds even when the other
    // outlets are missing.
    if (page) {
        page->configuration().preferences().setValue("allowFileAccessFromFileURLs", true);
    }
    auto image = closeImg.lock();
    auto button = closeBtn.lock();
    // With any outlet missing, nothing further is configured and no page loads.
    if (!page || !image || !button) {
        Console::print("PreferencesViewController: the storyboard connected no web view or close control");
        return;
    }
    page->setInspectable(true);
    image->setHidden(closeFlag);
    button->setHidden(closeFlag);
    page->setNavigationDelegate(sharedAs<PreferencesViewController>());
    page->configuration().userContentController().addUserScript(
        webkit::WKUserScript{viewportScript, webkit::WKUserScriptInjectionTime::atDocumentEnd, true});
    page->setAllowsBackForwardNavigationGestures(false);
    page->setUIDelegate(sharedAs<PreferencesViewController>());
    page->scrollView()->setShowsVerticalScrollIndicator(false);
    page->scrollView()->setShowsHorizontalScrollIndicator(false);
    // Without fileName the web view is configured but stays empty, since the page loads only from
    // here.
    if (!fileName) {
        Console::print("PreferencesViewController: no fileName was set before the view loaded");
        return;
    }
    loadPreferencesPage();
}

void PreferencesViewController::loadPreferencesPage() {
    const std::string page = pageFileName();
    auto& bundle = foundation::Bundle::main();
    const auto pageURL = bundle.urlForResource(page, "html");
    // changePrefURL is only printed below; the page loaded is always the variant's page file.
    std::optional<foundation::URL> changePrefURL;
    const std::string variant = mainBaseBundleIdentifier();
    if (variant == variants::glasfen || variant == variants::ruxmoor) {
        changePrefURL = bundle.urlForResource("changePref", "html");
    }

    // Example: fileName "changePref" gives the query "?" + common query +
    // "&pageType=change&fromChat" with no fragment; an absent fileName gives an empty pageType.
    const std::string name = fileName.value_or("");
    const PageMode mode = pageMode(name);
    const std::string query = "?" + commonPageQuery() + "&pageType=" + mode.pageType;
    const auto url = resourcePageURL(pageURL, query, mode.fragment);
    if (!url) {
        Console::print("PreferencesViewController: no page URL from " + query);
        return;
    }

    Console::print("url to send 2: " + url->absoluteString());
    Console::print("filename: " + name);
    Console::print("local file path: " + (changePrefURL ? changePrefURL->absoluteString() : "no local file path"));
    Console::print("context: " + context);

    if (auto webView = webV.lock()) {
        webView->loadRequest(webkit::URLRequest(*url));
    }
    view()->layoutIfNeeded();
}

void PreferencesViewController::viewWillLayoutSubviews() {
    UIViewController::viewWillLayoutSubviews();
    std::optional<uikit::UIUserInterfaceStyle> windowStyle;
    auto app = std::dynamic_pointer_cast<AppDelegate>(uikit::UIApplication::shared().delegate());
    if (app && app->window) {
        // The style the app sets on its window (start-up forces light), not the system's.
        windowStyle = app->window->overrideUserInterfaceStyle();
    }
    const std::string script = nightModeScript(windowStyle);
    Console::print(script);
    // Also runs before the page has defined the function; injectJS prints that failure.
    auto page = webV.lock();
    if (page) {
        injectJS(*page, script);
        // Reset on every layout pass, with automatic adjustment off, so no safe-area insets are
        // added around the page.
        page->scrollView()->setContentInset(uikit::UIEdgeInsets{});
        page->scrollView()->setContentInsetAdjustmentBehavior(
            uikit::UIScrollViewContentInsetAdjustmentBehavior::Never);
    }
}

// The sender is ignored; any caller dismisses the screen, animated.
void PreferencesViewController::close(const std::shared_ptr<uikit::UIResponder>& /*sender*/) {
    dismissViewController(true);
}

void PreferencesViewController::showNoInternetAlert() {
    auto alert = uikit::UIAlertController::create(
        appDisplayName(), localizedText("Internet not available, Check your network connectivity and try again"));
    alert->addAction(uikit::UIAlertAction{localizedText("OK"), uikit::UIAlertActionStyle::Default, nullptr});
    presentViewController(alert, true);
}

void PreferencesViewController::webViewDecidePolicyForNavigationActionDecisionHandler(
    webkit::WKWebView& webView, const webkit::WKNavigationAction& navigationAction,
    webkit::WKDecisionHandler decisionHandler) {
    namespace commands = preferencePageCommands;
    if (!navigationAction.request.url) {
        decisionHandler.cancel();  // an unanswered handler would stall the view
        return;
    }
    const foundation::URL& url = *navigationAction.request.url;
    const std::string text = url.absoluteString();
    Console::print("\u2728" + text);
    // Worked out once from the web view and the action; every command check below is judged
    // against it.
    const CommandSender sender = commandSender(webView, navigationAction);

    auto& defaults = foundation::UserDefaults::standard();
    // A percent-decoding failure stores an empty string under both keys.
    const auto storeDecodedAnswer = [&](const std::string& answer) {
        const std::string decoded = foundation::removingPercentEncoding(answer).value_or("");
        defaults.set(decoded, "userPersonaFromOnboarding");
        defaults.set(decoded, "onboardPrefs");
    };
    // There is no return after storing: the navigation goes on through the checks below, which
    // answer the handler, and as a third part "changePref" is also a path command in
    // runPathCommand.
    if (auto answer = commands::answerText(text, "changePref")) {
        if (refusesCommandFrom(sender)) {
            decisionHandler.cancel();
            return;
        }
        storeDecodedAnswer(*answer);
        Console::print(" parameters can be saved");
    }
    // The marker needs "changePrefFromChat/" after the host, so a "changePref" link never matches
    // here; this one also dismisses the screen, and the handler is still answered below.
    if (auto answer = commands::answerText(text, "changePrefFromChat")) {
        if (refusesCommandFrom(sender)) {
            decisionHandler.cancel();
            return;
        }
        storeDecodedAnswer(*answer);
        Console::print(" parameters can be saved2");
        dismissViewController(true);
    }
    Console::print("deeplink clicked description:" + url.description() + "@@@@");
    Console::print("deeplink clicked absolute String:" + text + "@@@@");

    // Each fixed URL is cancelled after its action, so none of them ever loads, whatever the
    // command.
    if (auto command = commands::fixedCommand(text)) {
        if (refusesCommandFrom(sender)) {
            decisionHandler.cancel();
            return;
        }
        switch (*command) {
            case commands::FixedCommand::ignored:
                break;
            case commands::FixedCommand::vibrate:
                playHaptic();
                break;
            case commands::FixedCommand::termsPage:
                openLegalPage(commands::termsPagePath);
                break;
            case commands::FixedCommand::privacyPage:
                openLegalPage(commands::privacyPagePath);
                break;
            case commands::FixedCommand::appleSignup:
                SignUpHandler::shared().appleSignIn(sharedAs<PreferencesViewController>());
                break;
            case commands::FixedCommand::googleSignup: {
                auto& handler = SignUpHandler::shared();
                platform::googlesignin::GIDSignIn::sharedInstance().signIn(
                    sharedAs<PreferencesViewController>(), [&handler](auto result, auto error) {
                        handler.googleSignupCompletion(result, error);
                    });
                break;
            }
        }
        decisionHandler.cancel();
        return;
    }
    // Everything else, including the answer links above, is decided by its path parts.
    runPathCommand(url, webView, decisionHandler, sender);
}

void PreferencesViewController::runPathCommand(const foundation::URL& url, const webkit::WKWebView& webView,
                                               const webkit::WKDecisionHandler& decisionHandler,
                                               const CommandSender& sender) {
    const std::string& urlText = url.absoluteString();
    // The page's own document and the app's resource files load in place: the folders of their path
    // are where the app was put, never a command.
    const auto shown = webView.URL();
    // This check comes before any sender check, so the screen's current document and the app's
    // resource pages always load, even from a sender that may not command.
    if ((shown && shown->absoluteString() == urlText) || isAppResourcePage(url)) {
        decisionHandler.allow();
        return;
    }
    const auto parts = preferencePageCommands::urlParts(urlText);
    if (parts.size() <= 3) {
        // Opening outside the app is a command like the others: a page that is not the app's must
        // not send the user to pages of its choosing.
        if (refusesCommandFrom(sender)) {
            decisionHandler.cancel();
            return;
        }
        openInSafari(urlText, sharedAs<PreferencesViewController>());
        decisionHandler.cancel();
        return;
    }
    const std::string& command = parts[2];
    const std::string& argument = parts[3];
    const bool isCommand = command == "changePref" || command == "plan" || command == "goals" ||
                           command == "onboarding" || command == "skip" || command == "follow";
    // A third part that is no command skips the sender check and loads in place below.
    if (isCommand && refusesCommandFrom(sender)) {
        decisionHandler.cancel();
        return;
    }
    // The stored answer keeps the URL's percent-encoding; only a JSON object counts as answered.
    const auto isAnswer = [&argument] {
        auto decoded = foundation::removingPercentEncoding(argument);
        return decoded && jsonDictionary(*decoded).has_value();
    };
    auto& defaults = foundation::UserDefaults::standard();
    if (command == "changePref" || command == "plan" || command == "goals") {
        // Example: "%7B%7D" decodes to "{}", a JSON object, so "%7B%7D" itself is stored and the
        // screen closes; a plain "yes" or a failed decode only prints, and the screen stays open.
        if (isAnswer()) {
            defaults.set(argument, "onboardPrefs");
            dismissViewController(true);
        } else {
            Console::print("invalid Response");
        }
        decisionHandler.cancel();
    } else if (command == "onboarding") {
        // The handler is answered before dismissing; only the glasfen variant closes here, and
        // other variants stay on the page.
        decisionHandler.cancel();
        if (mainBaseBundleIdentifier() == variants::glasfen) {
            dismissViewController(true);
        }
    } else if (command == "skip") {
        // Skipping closes the screen whether or not the argument is an answer; only a JSON object
        // is stored.
        if (isAnswer()) {
            defaults.set(argument, "onboardPrefs");
        }
        dismissViewController(true);
        decisionHandler.cancel();
    } else if (command == "follow") {
        // follow is cancelled and does nothing else.
        decisionHandler.cancel();
    } else {
        // Any other third part loads in the web view, whoever sent it.
        decisionHandler.allow();
    }
}

void PreferencesViewController::openLegalPage(const std::string& path) {
    // The network is checked before the storyboard, so no article screen is made while offline.
    if (!platform::net::Reachability::isReachable()) {
        showNoInternetAlert();
        return;
    }
    auto storyboard = uikit::Storyboard::named("Main");
    auto article = storyboard ? storyboard->instantiate<ArticleViewController>("ArticleViewController") : nullptr;
    if (!article) {
        return;  // the storyboard has said on the console what is missing
    }
    // Not encoded here: the article screen encodes the whole text.
    article->urlString = "https://" + appConfig().bridgeHost + path + commonPageQuery();
    presentViewController(article, true);
}

void PreferencesViewController::playHaptic() {
    // Queued on the main queue rather than played inside the navigation decision.
    platform::dispatch::MainQueue::shared().async(
        [] { platform::audiotoolbox::audioServicesPlaySystemSound(hapticSound); });
}

}  // namespace pravix
