/*
 * Shows the second tab in a tab bar controller the way a user tap does, then checks the page it
 * loads, how it answers navigations and re-taps, and the scripts it sends to its page. SetUp
 * registers the controller class so the storyboard can build it, writes the page files, picks the
 * halbrin variant and removes stored recipes so each test starts from an empty list. Expected URLs
 * are made by percent-encoding a query and resolving it against a page file, the shape the loaded
 * requests are compared with.
 */
#include "Pravix/WebScreens/Tab2WVC.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Pravix/Features/RecipesManager.h"
#include "Pravix/Shell/PageQuery.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
namespace webkit = platform::webkit;
using ::testing::ElementsAre;

class Tab2WVCTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        // The storyboard builds controllers by registered name, so Tab2WVC must be registered
        // before instantiate.
        uikit::ClassRegistry::shared()->addController<Tab2WVC>("Tab2WVC");
        for (const char* page : {"recipes", "image-enhance-history", "newplayer/recipeDetail"}) {
            writeResource(std::string("Pages/") + page + ".html", "<html></html>");
        }
        useVariant("com.dovrel.halbrin");
        // Without stored recipes the page data is the empty array, "[\n\n]".
        foundation::UserDefaults::standard().removeObjectForKey("ai-recipes");
    }

    // The second tab beside a plain first tab, shown the way a tap on it shows it.
    std::shared_ptr<Tab2WVC> showSecondTab() {
        tabBar = std::make_shared<uikit::UITabBarController>();
        auto tab = storyboard()->instantiate<Tab2WVC>("Tab2WVC");
        EXPECT_TRUE(tab);
        tabBar->setViewControllers({std::make_shared<uikit::UIViewController>(), tab}, false);
        window->setRootViewController(tabBar);
        window->makeKeyAndVisible();
        drain();
        // Selecting the tab after the window is visible loads the tab's view and so its start page
        // request.
        tabBar->userSelectTab(1);
        drain();
        return tab;
    }

    std::string expectedPage(const std::string& name, const std::string& query) const {
        auto encoded = foundation::addingPercentEncoding(query, foundation::CharacterSet::urlQueryAllowed());
        // Resolves the encoded query against the page file, giving the full absolute URL the
        // request should carry.
        return foundation::URL::fromString(*encoded, appPage(name))->absoluteString();
    }

    static std::vector<std::string> loadedURLs(const std::shared_ptr<Tab2WVC>& tab) {
        std::vector<std::string> urls;
        for (const auto& request : engine(tab->webView.lock()).loadedRequests()) {
            // Requests without a URL still take a slot, so counts stay comparable.
            urls.push_back(request.url ? request.url->absoluteString() : "(none)");
        }
        return urls;
    }

    std::shared_ptr<uikit::UITabBarController> tabBar;
};

TEST_F(Tab2WVCTest, LoadsTheVariantsStartPageAndTakesOverTheTabBar) {
    struct Case {
        std::string variant;
        std::string page;
    };
    // The watchkitapp suffix loads the same page as halbrin; tessaly's anime-pixmo-prompt is not
    // among the files SetUp writes, yet the same URL shape is expected.
    const std::vector<Case> cases = {
        {"com.dovrel.halbrin", "recipes"},
        {"com.dovrel.nivomar", "image-enhance-history"},
        {"com.dovrel.tessaly", "anime-pixmo-prompt"},
        {"com.dovrel.halbrin.watchkitapp", "recipes"},
    };
    for (const auto& c : cases) {
        useVariant(c.variant);
        auto tab = showSecondTab();
        auto webView = tab->webView.lock();
        ASSERT_TRUE(webView);
        EXPECT_EQ(webView->navigationDelegate(), tab);
        EXPECT_TRUE(webView->isInspectable());
        EXPECT_EQ(webView->configuration().preferences().value("allowFileAccessFromFileURLs"), true);
        EXPECT_THAT(loadedURLs(tab), ElementsAre(expectedPage(c.page, "?" + commonPageQuery()))) << c.variant;
        // Taking over the tab bar means becoming its delegate, which is what routes re-taps to the
        // tab below.
        EXPECT_EQ(tabBar->delegate(), tab);
    }
}

TEST_F(Tab2WVCTest, ItsPagesNavigationsGoToTheDispatcher) {
    auto tab = showSecondTab();
    auto& page = engine(tab->webView.lock());
    console->clear();
    page.simulateNavigation(url(bridgeURL("/nothing-here")));
    page.simulateNavigation(url("https://example.com/"));
    ASSERT_EQ(page.decisions().size(), 3u);  // the start page, then the two
    // An unknown bridge path is cancelled and logged as "catch all"; an ordinary web address is
    // allowed to load.
    EXPECT_EQ(page.decisions()[1].outcome, webkit::HeadlessWebEngine::DecisionOutcome::cancelled);
    EXPECT_EQ(page.decisions()[2].outcome, webkit::HeadlessWebEngine::DecisionOutcome::allowed);
    EXPECT_TRUE(printed("catch all"));
}

TEST_F(Tab2WVCTest, ReTappingTheShownTabReloadsTheStartPageAwayFromTheList) {
    struct Case {
        std::string variant;
        std::optional<std::string> showing;  // none: no page yet
        std::size_t tappedTab;
        bool reloads;
    };
    // A reload happens only when tab 1 itself is tapped while it shows a page other than the start
    // page; the start page, the other tab and a web view with no page yet all leave it alone.
    const std::vector<Case> cases = {
        {"com.dovrel.halbrin", "recipes", 1, false},
        {"com.dovrel.halbrin", "newplayer/recipeDetail", 1, true},
        {"com.dovrel.halbrin", "newplayer/recipeDetail", 0, false},
        {"com.dovrel.halbrin", std::nullopt, 1, false},
        // The test looks for "recipes.html" in every variant: the history page always reloads.
        {"com.dovrel.nivomar", "image-enhance-history", 1, true},
    };
    for (const auto& c : cases) {
        useVariant(c.variant);
        auto tab = showSecondTab();
        if (c.showing) {
            tab->webView.lock()->loadRequest(webkit::URLRequest(appPage(*c.showing)));
        } else {
            // A fresh web view that has shown nothing yet.
            auto blank = webViewShowing(std::nullopt);
            // The tab holds its web view weakly, as the lock calls show, so keep holds the blank
            // one alive.
            keep.push_back(blank);
            tab->webView = blank;
        }
        drain();
        const std::size_t before = loadedURLs(tab).size();
        console->clear();
        // The tap is allowed in every row; only the reload differs.
        EXPECT_TRUE(tab->tabBarControllerShouldSelectViewController(*tabBar, tabBar->viewControllers()[c.tappedTab]));
        // A reload shows up as the dispatcher's lines for the start page.
        EXPECT_EQ(lines().at(0), "tabTapDetect: Tab2WVC, aiRecipesTab2");
        // Three lines when reloading, the tap line and two from the dispatcher, one otherwise.
        EXPECT_EQ(lines().size(), c.reloads ? 3u : 1u);
        EXPECT_EQ(loadedURLs(tab).size(), before + (c.reloads ? 1 : 0)) << c.showing.value_or("(none)");
        if (c.reloads) {
            EXPECT_EQ(loadedURLs(tab).back(), expectedPage(Tab2WVC::startPageName(), "?" + commonPageQuery()));
        }
    }
}

TEST_F(Tab2WVCTest, LoadRecipeDataHandsThePageAnArrayLiteral) {
    auto tab = showSecondTab();
    auto& page = engine(tab->webView.lock());
    page.definePageFunction("loadData");
    console->clear();
    tab->loadRecipeData(false);
    // With no recipes the page receives an empty array literal, and the same script is logged.
    EXPECT_THAT(page.evaluatedScripts(), ElementsAre("loadData([\n\n])"));
    EXPECT_THAT(lines(), ElementsAre("loadData([\n\n])"));

    AiRecipesModal kept;
    kept.id = 3;
    kept.favorite = true;
    kept.isDeleted = true;
    RecipesManager::shared().addRecipe(kept);
    // With true the script carries recipesJSON(true), which includes the kept recipe with id 3.
    tab->loadRecipeData(true);
    EXPECT_EQ(page.evaluatedScripts().back(), "loadData(" + *RecipesManager::shared().recipesJSON(true) + ")");
    EXPECT_NE(page.evaluatedScripts().back().find("\"id\" : 3"), std::string::npos);
    tab->loadRecipeData(false);
    // With false the same store still gives the empty array.
    EXPECT_EQ(page.evaluatedScripts().back(), "loadData([\n\n])");
    drain();
    // Three lines, one per script evaluated above: the page had loadData, so no error was logged.
    EXPECT_EQ(lines().size(), 3u);  // the scripts only: no error

    page.removePageFunction("loadData");
    console->clear();
    tab->loadRecipeData(false);
    drain();
    // Without loadData the script is still logged, followed by the engine's ReferenceError naming
    // the failing script.
    EXPECT_THAT(lines(), ElementsAre("loadData([\n\n])", "ReferenceError: Can't find variable: loadData in "
                                                         "bridge.example/generate loadData([\n\n])"));
}

TEST_F(Tab2WVCTest, OpenRecipeDetailLoadsTheDetailPageWithTheCode) {
    auto tab = showSecondTab();
    console->clear();
    // The code has a space so the test shows it percent-encoded, as %20, at the end of the URL.
    tab->openRecipeDetail("42 b");
    const std::string query = "?" + commonPageQuery() + "&code=42 b";
    const std::string expected = expectedPage("newplayer/recipeDetail", query);
    EXPECT_EQ(loadedURLs(tab).back(), expected);
    EXPECT_TRUE(expected.ends_with("&code=42%20b"));
    const auto resource = appPage("newplayer/recipeDetail").absoluteString();
    const auto all = lines();
    ASSERT_GE(all.size(), 3u);
    // The first three log lines name the page, then its resource URL, then the encoded query
    // joined to that resource by " -- ".
    EXPECT_THAT(std::vector<std::string>(all.begin(), all.begin() + 3),
                ElementsAre("attempting to load: newplayer/recipeDetail", "attempting to load: " + resource,
                                     "attempting to load: " +
                                         *foundation::addingPercentEncoding(query, foundation::CharacterSet::urlQueryAllowed()) +
                                         " -- " + resource));
}

}  // namespace
}  // namespace pravix
