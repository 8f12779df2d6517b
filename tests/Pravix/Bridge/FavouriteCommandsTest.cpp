#include "Pravix/Bridge/FavouriteCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Pravix/Bridge/PayloadReaders.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Features/FavouritesViewController.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/Tab2WVC.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using Policy = platform::webkit::WKNavigationActionPolicy;
using ::testing::ElementsAre;

// What a page's encodeURIComponent makes of a text.
std::string encoded(const std::string& text) {
    static const foundation::CharacterSet unreserved(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()");
    return *foundation::addingPercentEncoding(text, unreserved);
}

// A 2x2 red PNG.
const std::vector<std::uint8_t> redPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class FavouriteCommandsTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        FavouritesManager::shared().favourites.clear();
        selectedFavouriteImageUrl.clear();
        platform::uikit::ClassRegistry::shared()->addController<Tab2WVC>("Tab2WVC");
        server.route("/one.png", platform::net::TestResponse::bytes(200, redPNG, "image/png"));
        server.route("/two.png", platform::net::TestResponse::bytes(200, redPNG, "image/png"));
    }
    void TearDown() override {
        FavouritesManager::shared().favourites.clear();
        WebScreenFixture::TearDown();
    }

    std::vector<std::string> storedLinks() const {
        std::vector<std::string> links;
        for (const auto& entry : FavouritesManager::shared().favourites) {
            links.push_back(entry->favImageUrl);
        }
        return links;
    }

    // Lines of the row itself: without the dispatcher's own three.
    std::vector<std::string> rowLines() const {
        std::vector<std::string> result;
        for (const auto& line : lines()) {
            if (line.rfind("\u2728", 0) != 0 && line != "catch all" && line != "cancel") {
                result.push_back(line);
            }
        }
        return result;
    }

    platform::net::TestServer server;
};

TEST_F(FavouriteCommandsTest, FavAddsTheDecodedLinkWithSound) {
    struct Case {
        std::string tail;  // what follows "/fav/"
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {encoded(R"({"link":"https://img.example/a.png"})"), {"https://img.example/a.png"}},
        // "+" survives as "%2B": the URL is decoded whole before "+" is rewritten.
        {encoded(R"({"link":"https://img.example/a)") + "+" + encoded(R"(b.png"})"), {"https://img.example/a%2Bb.png"}},
        {R"({"link":"https://img.example/a%20b.png","other":1})", {"https://img.example/a b.png"}},
        {encoded(R"({})"), {}},
        {encoded(R"({"link":null})"), {}},
        {encoded(R"({"link":5})"), {}},
        {"", {}},
        {"%ZZ", {}},
        // A link holding "fav/" is cut at its last "fav/" and no longer decodes.
        {encoded(R"({"link":"https://img.example/fav/a.png"})"), {}},
    };
    auto home = shownScreen<HomeWVC>(appPage());
    for (const auto& c : cases) {
        FavouritesManager::shared().favourites.clear();
        platform::audiotoolbox::SystemSounds::shared().clear();
        EXPECT_EQ(dispatch(home, bridgeURL("/fav/" + c.tail)), Policy::cancel);
        EXPECT_EQ(storedLinks(), c.stored) << c.tail;
        EXPECT_EQ(sounds(), c.stored.empty() ? std::vector<platform::audiotoolbox::SystemSoundID>{}
                                             : std::vector<platform::audiotoolbox::SystemSoundID>{1520})
            << c.tail;
    }
}

TEST_F(FavouriteCommandsTest, FavAddsAgainEachTimeAndRemoveFavTakesEveryEntryOfTheId) {
    auto article = shownScreen<ArticleViewController>(appPage("anime-pixmo-favpage"));
    const std::string a = encoded(R"({"link":"https://img.example/x/cat.png"})");
    const std::string b = encoded(R"({"link":"https://img.example/y/cat.jpg"})");
    dispatch(article, bridgeURL("/fav/" + a));
    dispatch(article, bridgeURL("/fav/" + a));
    dispatch(article, bridgeURL("/fav/" + b));
    EXPECT_EQ(storedLinks().size(), 3u);

    console->clear();
    platform::audiotoolbox::SystemSounds::shared().clear();
    EXPECT_EQ(dispatch(article, bridgeURL("/remove-fav/" + b)), Policy::cancel);
    EXPECT_TRUE(storedLinks().empty());
    EXPECT_THAT(sounds(), ElementsAre(1520u));
    EXPECT_THAT(rowLines(), ElementsAre("removing from fav: cat"));

    // Without a link nothing is removed, saved or heard.
    console->clear();
    platform::audiotoolbox::SystemSounds::shared().clear();
    dispatch(article, bridgeURL("/remove-fav/" + encoded("{}")));
    EXPECT_TRUE(rowLines().empty());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FavouriteCommandsTest, PayloadReadersPrintWhyTheyGiveNothing) {
    struct Case {
        std::string payload;
        std::optional<std::vector<std::string>> images;
        std::vector<std::string> lines;
    };
    const std::string parseError =
        "Failed to parse JSON: The data couldn\u2019t be read because it isn\u2019t in the correct format.";
    const std::vector<Case> cases = {
        {encoded(R"({"images":["a","b"]})"), std::vector<std::string>{"a", "b"}, {}},
        {encoded(R"({"images":[]})"), std::vector<std::string>{}, {}},
        {encoded(R"({"images":[1]})"), std::nullopt, {"Failed to parse JSON or 'images' not found."}},
        {encoded(R"({"images":"a"})"), std::nullopt, {"Failed to parse JSON or 'images' not found."}},
        {encoded(R"([{"images":["a"]}])"), std::nullopt, {"Failed to parse JSON or 'images' not found."}},
        {encoded(R"("text")"), std::nullopt, {parseError}},
        {"{not json", std::nullopt, {parseError}},
        {"%E0%A4", std::nullopt, {"Failed to decode the string."}},
    };
    for (const auto& c : cases) {
        console->clear();
        EXPECT_EQ(payloadImageUrls(c.payload), c.images) << c.payload;
        EXPECT_EQ(lines(), c.lines) << c.payload;
    }

    console->clear();
    EXPECT_EQ(payloadStringValue(encoded(R"({"link":"L","recipe":"R"})"), "recipe"), "R");
    EXPECT_EQ(payloadStringValue(encoded(R"({"recipe":7})"), "recipe"), std::nullopt);
    EXPECT_EQ(payloadStringValue(encoded(R"({"link":["L"]})"), "link"), std::nullopt);
    EXPECT_THAT(lines(), ElementsAre("Failed to parse JSON or 'link' not found.",
                                     "Failed to parse JSON or 'link' not found."));
}

TEST_F(FavouriteCommandsTest, DownloadRowsHandTheirLinksToTheScreen) {
    platform::photos::PHPhotoLibrary::shared().setAuthorizationStatus(platform::photos::PHAuthorizationStatus::authorized);
    auto home = shownScreen<HomeWVC>(appPage());
    const std::string one = server.url("/one.png");
    const std::string two = server.url("/two.png");

    dispatch(home, bridgeURL("/download-all/" + encoded(R"({"images":[")" + one + R"(",")" + two + R"("]})")));
    ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil(
        [] { return platform::photos::PHPhotoLibrary::shared().savedImages().size() == 2; }, 10));

    dispatch(home, bridgeURL("/download/" + encoded(R"({"link":")" + one + R"("})")));
    ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil(
        [] { return platform::photos::PHPhotoLibrary::shared().savedImages().size() == 3; }, 10));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(FavouriteCommandsTest, DownloadRowsWithoutAUsableLinkPrintAndFetchNothing) {
    struct Case {
        std::string command;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"/download-all/" + encoded(R"({"images":[3]})"),
         {"Failed to parse JSON or 'images' not found.", "Failed to decode and extract URL."}},
        {"/download/" + encoded(R"({"url":"x"})"),
         {"Failed to parse JSON or 'link' not found.", "Failed to decode and extract URL."}},
        {"/share/%ZZ", {"Failed to decode the string.", "Failed to decode and extract URL."}},
    };
    auto home = shownScreen<HomeWVC>(appPage());
    for (const auto& c : cases) {
        console->clear();
        EXPECT_EQ(dispatch(home, bridgeURL(c.command)), Policy::cancel);
        EXPECT_EQ(rowLines(), c.lines) << c.command;
    }
    drain();
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(FavouriteCommandsTest, ShareDownloadsTheImageAndSharesItWithTheShareText) {
    auto article = shownScreen<ArticleViewController>(appPage());
    const std::string link = server.url("/one.png");
    dispatch(article, bridgeURL("/share/" + encoded(R"({"link":")" + link + R"("})")));
    EXPECT_THAT(rowLines(), ElementsAre("Decoded URL: " + link));
    ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil(
        [&] { return article->presentedViewController() != nullptr; }, 10));
    auto sheet = std::dynamic_pointer_cast<uikit::UIActivityViewController>(article->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), SharedFeaturesVC::shareText());
}

TEST_F(FavouriteCommandsTest, RecipeVariantSharesTheRecipeText) {
    useVariant("com.dovrel.halbrin");
    platform::foundation::Device::current().setUserInterfaceIdiom(platform::foundation::UserInterfaceIdiom::Pad);
    auto home = shownScreen<HomeWVC>(appPage("home"));
    const std::string tail = encoded(R"({"recipe":"Soup\n1. Boil","link":"https://img.example/a.png"})");

    EXPECT_EQ(dispatch(home, bridgeURL("/share/" + tail)), Policy::cancel);
    EXPECT_THAT(rowLines(), ElementsAre("encodedJSONString " + tail, "Decoded URL: Soup\n1. Boil"));
    auto sheet = std::dynamic_pointer_cast<uikit::UIActivityViewController>(home->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "Soup\n1. Boil");
    EXPECT_TRUE(sheet->lastTransitionAnimated());
    auto* popover = sheet->popoverPresentationController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->sourceView.lock(), home->view());
    EXPECT_EQ(popover->sourceRect, (uikit::CGRect{{195, 844 - 80}, {0, 0}}));
    EXPECT_FALSE(popover->permitsArrow);

    home->dismissViewController(false);
    drain();
    console->clear();
    const std::string noRecipe = encoded(R"({"link":"https://img.example/a.png"})");
    dispatch(home, bridgeURL("/share/" + noRecipe));
    EXPECT_THAT(rowLines(), ElementsAre("encodedJSONString " + noRecipe, "Failed to parse JSON or 'link' not found.",
                                        "Failed to decode and extract recipe."));
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(FavouriteCommandsTest, FavListPresentsTheGridFromTheHomeScreenOnly) {
    auto home = shownScreen<HomeWVC>(appPage());
    EXPECT_EQ(dispatch(home, bridgeURL("/fav-list")), Policy::cancel);
    EXPECT_THAT(sounds(), ElementsAre(1520u));
    auto navigation = std::dynamic_pointer_cast<uikit::UINavigationController>(home->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle(), uikit::UIModalPresentationStyle::PageSheet);
    EXPECT_TRUE(navigation->lastTransitionAnimated());
    auto grid = std::dynamic_pointer_cast<FavouritesViewController>(navigation->topViewController());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Favourites");

    for (auto other : std::vector<std::shared_ptr<SharedFeaturesVC>>{
             shownScreen<Tab2WVC>(appPage("recipes")), shownScreen<ArticleViewController>(appPage())}) {
        platform::audiotoolbox::SystemSounds::shared().clear();
        dispatch(other, bridgeURL("/fav-list"));
        EXPECT_THAT(sounds(), ElementsAre(1520u));
        EXPECT_FALSE(other->presentedViewController());
    }
}

TEST_F(FavouriteCommandsTest, LoadFavImageHandsTheArticlePageThePickedImageEscaped) {
    struct Case {
        std::string picked;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"", "loadFavImage('','')"},
        {"https://img.example/a.png", "loadFavImage('https://img.example/a.png','')"},
        {"https://img.example/it's');alert(1);('", R"(loadFavImage('https://img.example/it\'s\');alert(1);(\'',''))"},
    };
    for (const auto& c : cases) {
        selectedFavouriteImageUrl = c.picked;
        auto article = shownScreen<ArticleViewController>(appPage("anime-pixmo-favpage"));
        EXPECT_EQ(dispatch(article, bridgeURL("/load-favimage")), Policy::cancel);
        EXPECT_THAT(engine(article->webView.lock()).evaluatedScripts(), ElementsAre(c.script));
    }
    auto home = shownScreen<HomeWVC>(appPage());
    dispatch(home, bridgeURL("/load-favimage"));
    EXPECT_TRUE(engine(home->webView.lock()).evaluatedScripts().empty());
}

}  // namespace
}  // namespace pravix
