#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UILabel.h"
#include "Pravix/WebScreens/BridgeNavigationDelegate.h"
#include "Pravix/WebScreens/SharedFeaturesVC.h"

namespace pravix {

// A modal web screen that shows one page given by its URL text: the favourites page from the
// resources and the maker's terms and privacy pages. Its navigations go to the page-command
// dispatcher, except that a sources page of the maker (a page whose URL text contains "sources")
// sends every other link to a browser view. Main queue only.
class ArticleViewController : public SharedFeaturesVC, public BridgeNavigationDelegate {
public:
    // A title label of the scene; nothing reads or writes it.
    std::weak_ptr<platform::uikit::UILabel> titleLbl;
    // A page among the resources (without ".html"), shown instead of urlString when set.
    std::optional<std::string> fileName;
    // The URL text of the page to show; the caller sets it before presenting.
    std::optional<std::string> urlString;

    void viewDidLoad() override;
    // No automatic insets: the page lies under the status bar and the home indicator.
    void viewWillLayoutSubviews() override;
    // The close control's action: dismisses the screen, animated.
    void close(const std::shared_ptr<platform::uikit::UIResponder>& sender);

    void webViewDecidePolicyForNavigationActionDecisionHandler(
        platform::webkit::WKWebView& webView, const platform::webkit::WKNavigationAction& navigationAction,
        platform::webkit::WKDecisionHandler decisionHandler) override;

    // Outlets "titleLbl" and "webView", and "closeButton", whose tap runs close.
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;

    // The text a page is loaded from: urlString percent-encoded whole with the URL-query-allowed set
    // (a percent sign already in it is encoded again, as callers expect).
    static std::optional<std::string> encodedURLText(const std::string& urlString);
    // Whether the page of `urlString` is a sources page: its text contains "sources" and it is not
    // one of the app's own resource pages, whose folder (often "Resources") must not change what
    // they may do.
    static bool isSourcesPage(const std::string& urlString);
};

}  // namespace pravix
