/*
 * Runs the second tab's web screen. viewDidLoad configures the web view and loads the variant's
 * start page. From then on navigations go to the deeplink dispatcher, and tab-bar selections come
 * here. loadPage and openRecipeDetail both build their URLs through pageURL, which ends the
 * process if no URL can be made. loadRecipeData pushes the stored recipes into the page as a
 * script call.
 */
#include "Pravix/WebScreens/Tab2WVC.h"

#include <cstdlib>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Features/RecipesManager.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using foundation::Console;

namespace {

// The resource's URL with the percent-encoded query; the query alone when the resource is missing.
foundation::URL pageURL(const std::optional<foundation::URL>& resource, const std::string& query) {
    // Returning no URL at all is treated as unrecoverable, and the process aborts rather than load
    // an empty page.
    auto url = resourcePageURL(resource, query);
    if (!url) {
        Console::print("Fatal error: File Not found");
        std::abort();
    }
    return *url;
}

}  // namespace

std::string Tab2WVC::startPageName() {
    // Any bundle identifier other than the two listed variants gets "anime-pixmo-prompt".
    return variants::choice(mainBaseBundleIdentifier(),
                            {{variants::halbrin, "recipes"}, {variants::nivomar, "image-enhance-history"}},
                            "anime-pixmo-prompt");
}

void Tab2WVC::viewDidLoad() {
    SharedFeaturesVC::viewDidLoad();
    // Runs after the base setup, so the outlet is already connected when the web view is looked
    // up.
    configureWebView();
    // From now on this screen, not the home screen, hears the tab bar's selections.
    if (auto tabBar = tabBarController()) {
        tabBar->setDelegate(sharedAs<Tab2WVC>());
    }
}

void Tab2WVC::configureWebView() {
    auto page = webView.lock();
    // Without the outlet nothing is configured or loaded, and the screen stays blank.
    if (!page) {
        Console::print("Tab2WVC: the storyboard connected no web view");
        return;
    }
    page->configuration().preferences().setValue("allowFileAccessFromFileURLs", true);
    // The navigation delegate is set before the first load, so even the start page's navigation
    // passes through the dispatcher.
    page->setNavigationDelegate(sharedAs<Tab2WVC>());
    page->setInspectable(true);
    loadStartPage();
}

void Tab2WVC::loadStartPage() {
    loadPage(startPageName(), "?" + commonPageQuery());
}

void Tab2WVC::openRecipeDetail(const std::string& code) {
    Console::print(std::string("attempting to load: ") + recipeDetailPageName);
    auto resource = foundation::Bundle::main().urlForResource(recipeDetailPageName, "html");
    Console::print("attempting to load: " + (resource ? resource->absoluteString() : std::string("nil")));
    // The code goes in as the page sent it; only the query's encoding applies to it.
    foundation::URL url = pageURL(resource, "?" + commonPageQuery() + "&code=" + code);
    Console::print("attempting to load: " + url.description());
    if (auto page = webView.lock()) {
        page->loadRequest(webkit::URLRequest(url));
    }
}

void Tab2WVC::loadPage(const std::string& resourceName, const std::string& query) {
    auto resource = foundation::Bundle::main().urlForResource(resourceName, "html");
    // A missing resource is only logged here. pageURL still runs and may fall back to the query
    // alone.
    if (!resource) {
        Console::print("File Not found: " + resourceName + ".html");
    }
    foundation::URL url = pageURL(resource, query);
    if (auto page = webView.lock()) {
        page->loadRequest(webkit::URLRequest(url));
    }
}

void Tab2WVC::loadRecipeData(bool favouritesOnly) {
    // A failed or absent export becomes "[]", so the page always receives an array, as in
    // "loadData([])".
    const std::string json = RecipesManager::shared().recipesJSON(favouritesOnly).value_or("[]");
    const std::string script = "loadData(" + json + ")";
    Console::print(script);
    auto page = webView.lock();
    if (!page) {
        return;
    }
    // The log line names the bridge host's "/generate" path so that script failures can be told
    // apart in the console.
    const std::string where = "in " + appConfig().bridgeHost + "/generate";
    page->evaluateJavaScript(script, [script, where](std::optional<webkit::ScriptValue>,
                                                     std::optional<webkit::WKError> error) {
        if (error) {
            Console::print(error->localizedDescription + " " + where + " " + script);
        }
    });
}

void Tab2WVC::webViewDecidePolicyForNavigationActionDecisionHandler(webkit::WKWebView& pageView,
                                                                    const webkit::WKNavigationAction& navigationAction,
                                                                    webkit::WKDecisionHandler decisionHandler) {
    // A navigation without a URL cannot be matched against any command, so it is refused outright.
    if (!navigationAction.request.url) {
        decisionHandler.cancel();  // an unanswered handler would stall the view
        return;
    }
    DeeplinkHandler::shared().handleNavigation(sharedAs<Tab2WVC>(), navigationAction.request.url->absoluteString(),
                                               std::move(decisionHandler), commandSender(pageView, navigationAction));
}

bool Tab2WVC::tabBarControllerShouldSelectViewController(uikit::UITabBarController& tabBarController,
                                                         const std::shared_ptr<uikit::UIViewController>& viewController) {
    Console::print("tabTapDetect: Tab2WVC, aiRecipesTab2");
    auto selected = tabBarController.selectedViewController();
    // Only a tap on the tab that is already selected counts. Any other selection passes through
    // with no reload.
    if (selected && selected == viewController) {
        // This screen's own page decides, whichever tab was tapped again.
        auto page = webView.lock();
        auto url = page ? page->URL() : std::nullopt;
        // The reload happens when the page's URL lacks "recipes.html". That means the recipe
        // detail page returns to the list, and in the history variant every repeat tap reloads. A
        // page with no URL is left alone.
        if (url && url->absoluteString().find("recipes.html") == std::string::npos) {
            loadStartPage();
        }
    }
    // The selection itself is never blocked.
    return true;
}

}  // namespace pravix
