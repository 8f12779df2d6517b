#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UITabBarController.h"
#include "Pravix/WebScreens/BridgeNavigationDelegate.h"
#include "Pravix/WebScreens/SharedFeaturesVC.h"

namespace pravix {

// The web screen of the second tab in the two tab-bar variants: the recipe variant's list of
// stored recipes, the photo-enhancer variant's history page. Loads the variant's start page with
// the common page query, hands every navigation to the page-command dispatcher, gives the page the
// stored recipes through "loadData" and opens the recipe detail page when the recipe commands ask,
// and reloads its start page when the user taps the tab that is already shown. Main queue only.
class Tab2WVC : public SharedFeaturesVC,
                public BridgeNavigationDelegate,
                public platform::uikit::UITabBarControllerDelegate {
public:
    void viewDidLoad() override;

    // Prepares the web view (file access, delegate, inspectable), then loads the start page.
    void configureWebView();
    // Loads the variant's start page resource with "?" and the common page query.
    void loadStartPage();
    // Hands the page the favourite recipes (deleted ones included) or every recipe not deleted,
    // as a JavaScript array literal: "loadData([...])".
    void loadRecipeData(bool favouritesOnly);
    // Loads the recipe detail page with the common page query and "&code=" and the code.
    void openRecipeDetail(const std::string& code);

    void webViewDecidePolicyForNavigationActionDecisionHandler(
        platform::webkit::WKWebView& webView, const platform::webkit::WKNavigationAction& navigationAction,
        platform::webkit::WKDecisionHandler decisionHandler) override;
    bool tabBarControllerShouldSelectViewController(
        platform::uikit::UITabBarController& tabBarController,
        const std::shared_ptr<platform::uikit::UIViewController>& viewController) override;

    // The variant's start page resource name: "recipes", "image-enhance-history" or
    // "anime-pixmo-prompt".
    static std::string startPageName();
    static constexpr const char* recipeDetailPageName = "newplayer/recipeDetail";

private:
    void loadPage(const std::string& resourceName, const std::string& query);
};

}  // namespace pravix
