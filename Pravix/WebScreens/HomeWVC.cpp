/*
 * Runs the home web screen. viewDidLoad first decides whether a first-run language picker or the
 * onboarding page must cover it. It then configures the web view, adds an activity indicator and
 * becomes the tab bar's delegate. configureWebView registers the page's encryption message and
 * loads the variant's home page. Navigations go to the page-command dispatcher with the sender
 * that BridgeNavigationDelegate names. An encryption message from a sender that may command is
 * encrypted with a key file and handed back to the page, through handleEncryptedPayload on the
 * main queue.
 */
#include "Pravix/WebScreens/HomeWVC.h"

#include <cstdlib>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Bridge/PayloadEncryption.h"
#include "Pravix/Features/GoogleAdsHandler.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/Variants.h"
#include "Pravix/WebScreens/PreferencesViewController.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using foundation::Console;
using foundation::UserDefaults;

// A strong reference set in viewDidLoad: it keeps the most recently loaded home screen alive and
// replaces any earlier one.
std::shared_ptr<HomeWVC> currentHomeWVC;

namespace {

std::shared_ptr<uikit::Storyboard> mainStoryboard() {
    // Opened again on each call; both callers check for a null result.
    return uikit::Storyboard::open(foundation::Bundle::main().resourcesDirectory() / "Main.storyboard");
}

// The file name the tab re-tap looks for in the current URL.
std::string homePageFileName() {
    // Only nivomar looks for image-enhance-home.html; every other variant looks for home.html.
    return std::string(mainBaseBundleIdentifier() == variants::nivomar ? "image-enhance-home" : "home") + ".html";
}

}  // namespace

std::string HomeWVC::homePageName() {
    // halbrin shows home, nivomar image-enhance-home, and any other variant anime-pixmo-prompt;
    // loadHomePage looks the name up with ".html".
    return variants::choice(mainBaseBundleIdentifier(),
                            {{variants::halbrin, "home"}, {variants::nivomar, "image-enhance-home"}},
                            "anime-pixmo-prompt");
}

void HomeWVC::viewDidLoad() {
    SharedFeaturesVC::viewDidLoad();
    preloadAds();

    auto& defaults = UserDefaults::standard();
    const std::string variant = mainBaseBundleIdentifier();
    // The picker appears only while no language is stored, and never for halbrin or nivomar, which
    // go straight to the onboarding check. "en" is stored before presenting, so the picker doesn't
    // return on a later load even if no choice is made.
    if (!defaults.stringForKey("selected_language") && variant != variants::halbrin && variant != variants::nivomar) {
        defaults.set(std::int64_t{1}, "loadcount");
        defaults.set("en", "selected_language");
        auto storyboard = mainStoryboard();
        if (auto picker = storyboard ? storyboard->instantiate<LanguageViewController>("LanguageViewController") : nullptr) {
            picker->closeFlag = true;
            picker->setModalPresentationStyle(uikit::UIModalPresentationStyle::OverFullScreen);
            presentViewController(picker, false);
        }
    } else {
        std::optional<std::string> answers = storedOnboardPrefs();
        // Stored answers are percent-decoded and must parse as a JSON dictionary; answers that are
        // missing, can't be decoded or aren't a dictionary all lead to onboarding.
        std::optional<std::string> decoded = answers ? foundation::removingPercentEncoding(*answers) : std::nullopt;
        if (decoded && jsonDictionary(*decoded)) {
            Console::print("\U0001F4C4: MAIN");
        } else {
            // loadcount goes back to 1 whenever onboarding is shown.
            defaults.set(std::int64_t{1}, "loadcount");
            Console::print("\U0001F4C4: ONBOARDING");
            presentOnboarding();
        }
    }

    // The web view is configured whatever was presented above, so the home page loads behind the
    // picker or the onboarding screen.
    configureWebView();
    setupActivityIndicator();
    if (auto tabBar = tabBarController()) {
        tabBar->setDelegate(sharedAs<HomeWVC>());
    }
    currentHomeWVC = sharedAs<HomeWVC>();
    Console::print("loadcount: " + std::to_string(loadCount()));
}

void HomeWVC::preloadAds() {
    auto& ads = GoogleAdsHandler::shared();
    // Both ad kinds are requested as soon as the screen loads, with this screen passed to each.
    ads.loadInterstitial(sharedAs<HomeWVC>(), false);
    ads.loadRewarded(sharedAs<HomeWVC>(), false);
}

void HomeWVC::presentOnboarding() {
    auto storyboard = mainStoryboard();
    auto onboarding = storyboard ? storyboard->instantiate<PreferencesViewController>("PreferencesViewController") : nullptr;
    if (!onboarding) {
        return;  // the storyboard has said on the console what is missing
    }
    // Like the language picker, it is shown full screen over this one without animation; fileName
    // makes it show the onboarding resource page.
    onboarding->closeFlag = true;
    onboarding->setModalPresentationStyle(uikit::UIModalPresentationStyle::OverFullScreen);
    onboarding->fileName = "onboarding";
    presentViewController(onboarding, false);
}

void HomeWVC::configureWebView() {
    auto page = webView.lock();
    if (!page) {
        Console::print("HomeWVC: the storyboard connected no web view");
        return;
    }
    page->configuration().preferences().setValue("allowFileAccessFromFileURLs", true);
    page->setNavigationDelegate(sharedAs<HomeWVC>());
    // Held weakly by the content controller, so the registration never keeps this screen alive.
    page->configuration().userContentController().addScriptMessageHandler(sharedAs<HomeWVC>(), encryptPayloadMessage);
    page->setInspectable(true);
    // The message handler is registered before the page is loaded, so it is already in place when
    // the page's scripts first run.
    loadHomePage();
}

void HomeWVC::loadHomePage() {
    const std::string page = homePageName();
    auto resource = foundation::Bundle::main().urlForResource(page, "html");
    if (!resource) {
        // Without the resource there is nothing to show; the page stays blank.
        Console::print("File Not found: " + page + ".html");
        return;
    }
    // resourcePageURL joins the resource and the query after a "?"; a failure there is treated as
    // unrecoverable and ends the app.
    auto url = resourcePageURL(resource, "?" + commonPageQuery());
    if (!url) {
        Console::print("Fatal error: File Not found");
        std::abort();
    }
    // Once the web view is gone, nothing is loaded.
    if (auto view = webView.lock()) {
        view->loadRequest(webkit::URLRequest(*url));
    }
}

void HomeWVC::setupActivityIndicator() {
    auto screenView = view();
    activityIndicator = std::make_shared<uikit::UIActivityIndicatorView>(uikit::UIActivityIndicatorView::Style::Large);
    activityIndicator->setColor(uikit::UIColor::black());
    // Covers the whole screen view with a translucent black backdrop; because it hides when
    // stopped, it stays hidden until started.
    activityIndicator->setFrame(screenView->frame());
    activityIndicator->setBackgroundColor(uikit::UIColor::withWhite(0, 0.2));
    activityIndicator->setCenter(screenView->center());
    activityIndicator->setHidesWhenStopped(true);
    screenView->addSubview(activityIndicator);
}

void HomeWVC::webViewDecidePolicyForNavigationActionDecisionHandler(webkit::WKWebView& pageView,
                                                                    const webkit::WKNavigationAction& navigationAction,
                                                                    webkit::WKDecisionHandler decisionHandler) {
    if (!navigationAction.request.url) {
        decisionHandler.cancel();  // an unanswered handler would stall the view
        return;
    }
    // Every navigation with a URL goes to the dispatcher, which takes over the decision handler.
    DeeplinkHandler::shared().handleNavigation(sharedAs<HomeWVC>(), navigationAction.request.url->absoluteString(),
                                               std::move(decisionHandler), commandSender(pageView, navigationAction));
}

bool HomeWVC::tabBarControllerShouldSelectViewController(uikit::UITabBarController& tabBarController,
                                                         const std::shared_ptr<uikit::UIViewController>& viewController) {
    Console::print("tabTapDetect: HomeWVC");
    // Only a re-tap of the tab already shown does anything: it reloads the home page when the
    // current URL lacks the home page's file name, e.g. after the user followed a link away.
    if (tabBarController.selectedViewController() == viewController) {
        auto page = webView.lock();
        auto url = page ? page->URL() : std::nullopt;
        if (url && url->absoluteString().find(homePageFileName()) == std::string::npos) {
            loadHomePage();
        }
    }
    // Always true, so the tab switch itself is never blocked.
    return true;
}

bool HomeWVC::userContentControllerShouldReceiveScriptMessage(webkit::WKUserContentController& /*userContentController*/,
                                                              const std::string& name, const webkit::WKFrameInfo& frame) {
    // Only the encryption message is screened here; messages with other names pass.
    if (name != encryptPayloadMessage) {
        return true;
    }
    auto page = webView.lock();
    const CommandSender sender =
        page ? messageSender(*page, frame) : CommandSender(CommandSender::Kind::foreignPage, std::nullopt);
    if (!sender.mayCommand()) {
        Console::print("refused " + name + " from " + sender.description());
        return false;
    }
    return true;
}

void HomeWVC::userContentControllerDidReceiveScriptMessage(webkit::WKUserContentController& /*userContentController*/,
                                                           const webkit::WKScriptMessage& message) {
    // The body is the plaintext to encrypt: only its size goes to the console.
    auto body = message.body.stringValue();
    Console::print("recieved message " + message.name + " " +
                   (body ? "(" + std::to_string(body->size()) + " bytes)" : std::string("(not text)")));
    if (message.name != encryptPayloadMessage) {
        return;
    }
    // The sender is checked here as well, so this method refuses a sender that may not command on
    // its own.
    auto page = webView.lock();
    const CommandSender sender =
        page ? messageSender(*page, message.frameInfo) : CommandSender(CommandSender::Kind::foreignPage, std::nullopt);
    if (!sender.mayCommand()) {
        Console::print("refused " + message.name + " from " + sender.description());
        return;
    }
    // A body that isn't text is dropped, and the page gets no answer.
    if (!body) {
        return;
    }
    encryptForPage(*body, PayloadEncryption::keyResourceName);
}

void HomeWVC::encryptForPage(const std::string& text, const std::string& keyName) {
    auto path = PayloadEncryption::keyFilePath(keyName);
    // A missing key file and one that can't be read both end at the same message.
    auto key = path ? PayloadEncryption::readKeyFile(*path) : std::nullopt;
    if (!key) {
        Console::print("Error: Could not load IV and Key");
        return;
    }
    auto payload = PayloadEncryption::encryptedPayloadBase64(*key, text);
    if (!payload) {
        Console::print("Error: Encryption or HMAC failed");
        return;
    }
    // Captured weakly, so a screen closed before the queued block runs is not kept alive, and the
    // payload is dropped.
    std::weak_ptr<HomeWVC> weakSelf = sharedAs<HomeWVC>();
    platform::dispatch::MainQueue::shared().async([weakSelf, payload = std::move(*payload)] {
        auto self = weakSelf.lock();
        auto page = self ? self->webView.lock() : nullptr;
        if (page) {
            // The payload is escaped for a single-quoted JavaScript string before it is spliced
            // into the call.
            page->evaluateJavaScript("handleEncryptedPayload('" + javaScriptEscaped(payload) + "');");
        }
    });
}

}  // namespace pravix
