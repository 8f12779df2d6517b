/*
 * Drives the article web screen the way its callers do. A storyboard instance gets urlString or
 * fileName and is presented modally from a shown features screen. The headless engine behind its
 * web view then records what was loaded and how each navigation was decided. Navigations are fed
 * in with simulateNavigation and settled with drain. The tests then read the engine's decisions,
 * the browser sheets recorded by SFSafariViewController, and what the presenter still presents.
 * That browser record is process-wide, so it is reset around every test and before each case that
 * shares a test.
 */
#include "Pravix/WebScreens/ArticleViewController.h"

#include <gtest/gtest.h>

#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Features/FavouritesViewController.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using Outcome = webkit::HeadlessWebEngine::DecisionOutcome;

// The article screen as its callers use it: from the storyboard, urlString set, presented modally.
class ArticleViewControllerTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        platform::safariservices::SFSafariViewController::reset();
        presenter = shownScreen<SharedFeaturesVC>(appPage());
    }
    void TearDown() override {
        platform::safariservices::SFSafariViewController::reset();
        WebScreenFixture::TearDown();
    }

    std::shared_ptr<ArticleViewController> present(std::optional<std::string> urlString,
                                                   std::optional<std::string> fileName = std::nullopt) {
        // Both inputs are assigned before presentViewController, since the single request the
        // tests expect is recorded during presentation and the drain that follows it.
        auto article = storyboard()->instantiate<ArticleViewController>("ArticleViewController");
        EXPECT_NE(article, nullptr);
        article->urlString = std::move(urlString);
        article->fileName = std::move(fileName);
        presenter->presentViewController(article, true);
        drain();
        return article;
    }
    static webkit::HeadlessWebEngine& engineOf(const std::shared_ptr<ArticleViewController>& article) {
        // The screen's webView is a weak pointer, so it is locked here; engine maps that web view
        // to the headless engine that records its requests and decisions.
        return engine(article->webView.lock());
    }

    std::shared_ptr<SharedFeaturesVC> presenter;
};

TEST_F(ArticleViewControllerTest, TheURLTextIsEncodedWholeAndLoadedWithTheProtocolsCachePolicy) {
    const std::string favPage = appPage("anime-pixmo-favpage").absoluteString() + "?apptitle=My%20App";
    struct Case {
        std::optional<std::string> urlString;
        std::optional<std::string> loaded;  // none: nothing loads
    };
    // Each expected load is the whole text run through one escaping pass: a blank becomes %20 and
    // a quote %22, and an existing %20 becomes %2520 because its percent sign is escaped as well.
    // An empty or absent urlString yields no request at all.
    const std::vector<Case> cases = {
        {bridgeURL("/wellness/terms.php?appname=com.dovrel.tessaly&apptitle=My App"),
         bridgeURL("/wellness/terms.php?appname=com.dovrel.tessaly&apptitle=My%20App")},
        // Escapes already in the text are escaped again.
        {favPage, appPage("anime-pixmo-favpage").absoluteString() + "?apptitle=My%2520App"},
        {bridgeURL("/wellness/privacy.php?lang=zh-CN&x=\"q\""), bridgeURL("/wellness/privacy.php?lang=zh-CN&x=%22q%22")},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urlString.value_or("(none)"));
        auto article = present(c.urlString);
        const auto& requests = engineOf(article).loadedRequests();
        if (!c.loaded) {
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].url->absoluteString(), *c.loaded);
            EXPECT_EQ(requests[0].cachePolicy, webkit::URLRequestCachePolicy::useProtocolCachePolicy);
            EXPECT_EQ(requests[0].timeoutInterval, 60.0);
        }
        // The web view is configured the same way even when nothing loads, so these checks also
        // run for the empty and absent cases.
        auto webView = article->webView.lock();
        EXPECT_EQ(webView->configuration().preferences().value("allowFileAccessFromFileURLs"), true);
        EXPECT_EQ(webView->navigationDelegate(), article);
        EXPECT_TRUE(webView->isInspectable());
        // Each case dismisses its own screen so the presenter is free to present the next one.
        article->dismissViewController(false);
        drain();
    }
}

TEST_F(ArticleViewControllerTest, AFileNameWinsAndLoadsThePlainResource) {
    // With both inputs set, fileName decides: the bridge URL is ignored and the request is the
    // bundled page's plain file URL with no query.
    auto article = present(bridgeURL("/wellness/terms.php"), "anime-pixmo-favpage");
    const auto& requests = engineOf(article).loadedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url->absoluteString(), appPage("anime-pixmo-favpage").absoluteString());
}

TEST_F(ArticleViewControllerTest, ASourcesPageSendsEveryOtherLinkToTheBrowser) {
    struct Case {
        std::string urlString;
        std::string target;
        Outcome outcome;
        bool browser;
    };
    // Because of the blank, the sources page is loaded in its encoded form, so the first case
    // navigates to sourcesEncoded to hit the very URL the page was loaded with.
    const std::string sources = "https://example.com/sources.html?x=a b";
    const std::string sourcesEncoded = "https://example.com/sources.html?x=a%20b";
    const std::vector<Case> cases = {
        // The page itself goes to the dispatcher, which allows it.
        {sources, sourcesEncoded, Outcome::allowed, false},
        {sources, "https://example.com/other.html", Outcome::cancelled, true},
        // Bridge commands leave the page too.
        {sources, bridgeURL("/go-back"), Outcome::cancelled, true},
        // Without "sources" every navigation goes to the dispatcher.
        {"https://example.com/article.html", "https://example.com/other.html", Outcome::allowed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urlString + " -> " + c.target);
        // The browser record is cleared per case so each expectation sees only its own sheet.
        platform::safariservices::SFSafariViewController::reset();
        auto article = present(c.urlString);
        auto& page = engineOf(article);
        // A cancelled navigation shows up in presentedURLs with the target text exactly as given.
        page.simulateNavigation(url(c.target));
        drain();
        EXPECT_EQ(page.decisions().back().outcome, c.outcome);
        const auto& shown = platform::safariservices::SFSafariViewController::presentedURLs();
        EXPECT_EQ(shown, c.browser ? std::vector<std::string>{c.target} : std::vector<std::string>{});
        // Dismissed through the presenter so the next case starts with nothing presented.
        presenter->dismissViewController(false);
        drain();
    }
}

TEST_F(ArticleViewControllerTest, TheAppsOwnPagesAreNoSourcesPagesWhereverTheyLive) {
    // The fixture's resource folder must be named Resources, a name that contains "sources". Only
    // then do the app-page checks below prove that the exclusion depends on where a page lives,
    // not on the substring being absent.
    EXPECT_EQ(resources().filename(), "Resources") << "named as in real runs";
    EXPECT_FALSE(ArticleViewController::isSourcesPage(appPage("anime-pixmo-favpage").absoluteString() + "?x=1"));
    // Bridge URLs are the app's pages as well, whatever their query.
    EXPECT_FALSE(ArticleViewController::isSourcesPage(bridgeURL("/wellness/terms.php?a=b")));
    EXPECT_TRUE(ArticleViewController::isSourcesPage("https://example.com/sources.html"));
    // A page outside the resources that merely sits in a folder with "sources" in its name counts.
    EXPECT_TRUE(ArticleViewController::isSourcesPage("file:///opt/Resources/Pages/anime-pixmo-favpage.html"));
}

TEST_F(ArticleViewControllerTest, APickedFavouriteReachesTheFavouritesPage) {
    // The manager is shared, so its list is emptied first and the one URL added here is the item
    // at index 0.
    FavouritesManager::shared().favourites.clear();
    FavouritesManager::shared().addFavourite("https://img.example/one.png");
    auto grid = std::make_shared<FavouritesViewController>();
    presenter->presentViewController(std::make_shared<uikit::UINavigationController>(grid), true);
    drain();
    grid->loadViewIfNeeded();
    grid->collectionView->userSelectItemAtIndexPath(uikit::IndexPath::forItem(0, 0));
    drain();
    auto article = std::dynamic_pointer_cast<ArticleViewController>(grid->navigationController()->presentedViewController());
    ASSERT_NE(article, nullptr);
    // The picked favourite opens the bundled favourites page, whose path contains /Resources/ and
    // would match the sources check if the app's own pages were not excluded.
    ASSERT_NE(article->urlString->find("/Resources/Pages/anime-pixmo-favpage.html"), std::string::npos);

    // The page loads and asks for the picked image, as the real page does once loaded.
    auto& page = engineOf(article);
    ASSERT_TRUE(article->webView.lock()->URL());
    EXPECT_EQ(article->webView.lock()->URL()->path(), appPage("anime-pixmo-favpage").path());
    page.definePageFunction("loadFavImage");
    page.simulateNavigation(url(bridgeURL("/load-favimage")));
    drain();
    EXPECT_EQ(page.decisions().back().outcome, Outcome::cancelled);
    // The reply carries the one stored favourite as the first argument and an empty string as the
    // second.
    EXPECT_EQ(page.evaluatedScripts(), std::vector<std::string>{"loadFavImage('https://img.example/one.png','')"});
    // No browser sheet appears: the bridge command stayed in the app even though the page lives
    // under Resources.
    EXPECT_TRUE(platform::safariservices::SFSafariViewController::presentedURLs().empty());
    // The page's other commands reach the app too: "go-back" closes it.
    page.simulateNavigation(url(bridgeURL("/go-back")));
    drain();
    EXPECT_EQ(grid->navigationController()->presentedViewController(), nullptr);
    // Emptied again because the manager outlives this test.
    FavouritesManager::shared().favourites.clear();
}

TEST_F(ArticleViewControllerTest, PageCommandsOfALegalPageReachTheDispatcher) {
    auto article = present(bridgeURL("/wellness/terms.php?appname=x"));
    auto& page = engineOf(article);
    // The legal page keeps its query exactly as given, and its bridge commands are cancelled as
    // navigations and carried out by the dispatcher.
    ASSERT_EQ(article->webView.lock()->URL()->absoluteString(), bridgeURL("/wellness/terms.php?appname=x"));
    page.simulateNavigation(url(bridgeURL("/go-back")));
    drain();
    EXPECT_EQ(page.decisions().back().outcome, Outcome::cancelled);
    EXPECT_EQ(presenter->presentedViewController(), nullptr) << "the command closed the screen";
}

TEST_F(ArticleViewControllerTest, ANavigationWithoutAURLIsCancelled) {
    auto article = present("https://example.com/article.html");
    auto& page = engineOf(article);
    // A request with no URL is decided at once, with no drain needed. A dropped count of 0 means
    // the decision handler was answered rather than left pending.
    page.simulateNavigation(webkit::URLRequest(std::nullopt));
    EXPECT_EQ(page.decisions().back().outcome, Outcome::cancelled);
    EXPECT_EQ(page.droppedDecisionCount(), 0u);
}

TEST_F(ArticleViewControllerTest, TheCloseControlDismissesAnimatedAndInsetsStayZero) {
    auto article = present("https://example.com/article.html");
    auto webView = article->webView.lock();
    // Nonzero insets are set by hand to show that layout puts them back to zero, not merely that
    // they start at zero.
    webView->scrollView()->setContentInset(uikit::UIEdgeInsets{20, 0, 34, 0});
    article->viewWillLayoutSubviews();
    EXPECT_EQ(webView->scrollView()->contentInset(), uikit::UIEdgeInsets{});
    EXPECT_EQ(webView->scrollView()->contentInsetAdjustmentBehavior(),
              uikit::UIScrollViewContentInsetAdjustmentBehavior::Never);

    // The close control is taken as the last subview, so it must be added after the web view.
    auto button = std::dynamic_pointer_cast<uikit::UIButton>(article->view()->subviews().back());
    ASSERT_NE(button, nullptr);
    button->sendActions(uikit::UIControlEvent::TouchUpInside);
    drain();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // lastTransitionAnimated reports on the dismissal that just ran, so the close control must
    // dismiss with animation.
    EXPECT_TRUE(article->lastTransitionAnimated());
}

}  // namespace
}  // namespace pravix
