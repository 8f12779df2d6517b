/*
 * Shows one web page in a modal screen. viewDidLoad loads either a page from the app's resources
 * or the percent-encoded urlString, and each navigation then passes through the policy method.
 * There, a screen showing a sources page sends every link except its own page to a browser view.
 * All other navigations go to the page-command dispatcher, together with the sender that
 * BridgeNavigationDelegate names. setOutlet wires the close control.
 */
#include "Pravix/WebScreens/ArticleViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Shell/WebHelpers.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using foundation::Console;

std::optional<std::string> ArticleViewController::encodedURLText(const std::string& text) {
    // The whole text is encoded, so a space becomes %20 and a % already present becomes %25; the
    // result is none when encoding fails.
    return foundation::addingPercentEncoding(text, foundation::CharacterSet::urlQueryAllowed());
}

bool ArticleViewController::isSourcesPage(const std::string& text) {
    // A page among the app's resources can hold "sources" in its path through a folder named
    // Resources, which is why such pages are excluded.
    return text.find("sources") != std::string::npos && !isAppResourcePage(foundation::URL::fromString(text));
}

bool ArticleViewController::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    if (name == "titleLbl") {
        titleLbl = std::dynamic_pointer_cast<uikit::UILabel>(view);
        return true;
    }
    if (name == "closeButton") {
        // The storyboard's connection of the close control to close:.
        if (auto button = std::dynamic_pointer_cast<uikit::UIButton>(view)) {
            // The screen and the button are both captured weakly, so the action keeps neither
            // alive; once the screen is gone a tap does nothing, and once the button is gone close
            // gets a null sender.
            std::weak_ptr<ArticleViewController> weakSelf = sharedAs<ArticleViewController>();
            std::weak_ptr<uikit::UIButton> weakButton = button;
            button->addTarget(uikit::UIControlEvent::TouchUpInside, [weakSelf, weakButton] {
                if (auto self = weakSelf.lock()) {
                    self->close(weakButton.lock());
                }
            });
        }
        // The outlet counts as set even when the view is not a button.
        return true;
    }
    return SharedFeaturesVC::setOutlet(name, view);
}

void ArticleViewController::viewDidLoad() {
    SharedFeaturesVC::viewDidLoad();
    auto page = webView.lock();
    if (!page) {
        Console::print("ArticleViewController: the storyboard connected no web view");
        return;
    }
    page->configuration().preferences().setValue("allowFileAccessFromFileURLs", true);
    page->setNavigationDelegate(sharedAs<ArticleViewController>());
    page->setInspectable(true);

    // fileName is checked first, so a screen given both shows the resource page and ignores
    // urlString.
    if (fileName) {
        auto resource = foundation::Bundle::main().urlForResource(*fileName, "html");
        if (!resource) {
            // No screen sets fileName; a name without its resource shows nothing.
            Console::print("File Not found: " + *fileName + ".html");
            return;
        }
        page->loadRequest(webkit::URLRequest(*resource));
        return;
    }
    if (urlString) {
        // Text that can't be encoded becomes empty text, and when no URL comes of it nothing is
        // loaded; a request that is made times out after 60 seconds.
        auto url = foundation::URL::fromString(encodedURLText(*urlString).value_or(""));
        if (url) {
            page->loadRequest(
                webkit::URLRequest(*url, webkit::URLRequestCachePolicy::useProtocolCachePolicy, 60.0));
        }
    }
}

void ArticleViewController::viewWillLayoutSubviews() {
    SharedFeaturesVC::viewWillLayoutSubviews();
    if (auto page = webView.lock()) {
        // Runs on every layout pass, so the inset is zeroed again each time the screen is laid
        // out.
        page->scrollView()->setContentInset(uikit::UIEdgeInsets{});
        page->scrollView()->setContentInsetAdjustmentBehavior(
            uikit::UIScrollViewContentInsetAdjustmentBehavior::Never);
    }
}

void ArticleViewController::close(const std::shared_ptr<uikit::UIResponder>& /*sender*/) {
    dismissViewController(true);
}

void ArticleViewController::webViewDecidePolicyForNavigationActionDecisionHandler(
    webkit::WKWebView& pageView, const webkit::WKNavigationAction& navigationAction,
    webkit::WKDecisionHandler decisionHandler) {
    if (!navigationAction.request.url) {
        decisionHandler.cancel();  // an unanswered handler would stall the view
        return;
    }
    const std::string target = navigationAction.request.url->absoluteString();
    if (urlString && isSourcesPage(*urlString)) {
        auto page = encodedURLText(*urlString);
        if (!page || *page != target) {
            openInSafari(target, sharedAs<ArticleViewController>());
            decisionHandler.cancel();
            return;
        }
    }
    // The decision handler is handed over here, so this method answers it itself only on the
    // cancelling paths above.
    DeeplinkHandler::shared().handleNavigation(sharedAs<ArticleViewController>(), target, std::move(decisionHandler),
                                               commandSender(pageView, navigationAction));
}

}  // namespace pravix
