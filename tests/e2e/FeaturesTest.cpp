// Native features reached from the real pages: favourites and the recipe generation.
#include <thread>

#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/E2eTest.h"
#include "tests/e2e/DesktopUser.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;
using platform::foundation::UserDefaults;

// The stored array under `key`, each element parsed from its JSON bytes.
std::vector<json> storedRecords(const std::filesystem::path& dataDirectory, const std::string& variant,
                                const std::string& key) {
    UserDefaults defaults(dataDirectory, variant);
    std::vector<json> records;
    auto stored = defaults.objectForKey(key);
    if (!stored) {
        return records;
    }
    auto parse = [&](const platform::foundation::PropertyList& value) {
        if (const auto* data = value.dataIf()) {
            records.push_back(json::parse(data->begin(), data->end(), nullptr, false));
        }
    };
    if (const auto* array = stored->arrayIf()) {
        for (const auto& element : *array) {
            parse(element);
        }
    } else if (const auto* data = stored->dataIf()) {
        const json list = json::parse(data->begin(), data->end(), nullptr, false);
        if (list.is_array()) {
            records.assign(list.begin(), list.end());
        }
    }
    return records;
}

using Features = E2eTest;

TEST_F(Features, FavouritesAddedFromThePageAppearInTheGrid) {
    const std::string first = session.sampleImage(1);
    const std::string second = session.sampleImage(2);
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"imageUrl", first}}}}, {{"click", "fav"}},
        {{"set", {{"imageUrl", second}}}}, {{"click", "fav"}},
        {{"click", "favList"}},
    })}});
    launch("com.dovrel.tessaly");

    EXPECT_TRUE(session.waitForLine("favourites [Pravix.FavouritesEntity, Pravix.FavouritesEntity] true"))
        << session.transcript();
    session.stopApp();
    const auto favourites = storedRecords(session.dataDirectory(), "com.dovrel.tessaly", "favorites");
    ASSERT_EQ(favourites.size(), 2u) << session.transcript();
    EXPECT_EQ(favourites[0].value("favImageUrl", ""), first);
    EXPECT_EQ(favourites[1].value("favImageUrl", ""), second);
}

TEST_F(Features, APickedFavouriteOpensItsPageAndThePageGetsTheImage) {
    const std::string image = session.sampleImage(3);
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"imageUrl", image}}}}, {{"click", "fav"}}, {{"click", "favList"}},
    })}});
    launch("com.dovrel.tessaly");
    ASSERT_TRUE(session.waitForLine("favourites [Pravix.FavouritesEntity] true")) << session.transcript();

    // The grid shows one cell at the top left of the sheet, under its bar: click there as a person
    // would, a little lower each time, until the favourites page opens.
    DesktopUser user;
    ASSERT_TRUE(user.findWindow("com.dovrel.tessaly")) << "no window\n" << session.transcript();
    const WindowPicture window = user.picture();
    ASSERT_FALSE(window.empty());
    const auto favouritesPage = [&](std::chrono::milliseconds timeout) -> std::optional<PageReport> {
        const auto until = std::chrono::steady_clock::now() + timeout;
        do {
            for (const auto& report : session.reports()) {
                if (report.name == "loaded" && report.detail.is_object() &&
                    report.detail.value("page", "") == "anime-pixmo-favpage") {
                    return report;
                }
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return std::nullopt;
    };
    std::optional<PageReport> loaded;
    for (int y = window.height() / 8; y < window.height() / 2 && !loaded; y += window.height() / 24) {
        user.click(window.width() / 6, y);
        loaded = favouritesPage(2000ms);
    }
    ASSERT_TRUE(loaded) << "the favourites page did not open\n" << session.transcript();

    // The page asks for the picked image once loaded, and the app hands it over.
    const PageReport picked = expectReport("loadFavImage", loaded->line);
    EXPECT_EQ(picked.detail, json::array({image, ""})) << session.transcript();
    EXPECT_TRUE(session.waitForLine("\u2728https://bridge.pravix.invalid/load-favimage", loaded->line));
}

TEST_F(Features, RecipeGeneratedFromThePageIsHandedBackAndStored) {
    const std::string variant = "com.dovrel.halbrin";
    session.setPlan({{"home", json::array({
        {{"set", {{"userPrompt", "lentil curry"}, {"mealPreference", "dinner"}}}},
        {{"click", "generate"}},
        {{"waitFor", "navigateToGenerated"}},
    })}});
    launch(variant);

    const PageReport handedBack = expectReport("navigateToGenerated");
    ASSERT_TRUE(handedBack.detail.is_array() && handedBack.detail.size() == 1 && handedBack.detail[0].is_object())
        << session.transcript();
    const json recipe = handedBack.detail[0];
    EXPECT_EQ(recipe.value("userPrompt", ""), "lentil curry");
    EXPECT_EQ(recipe.value("mealPreference", ""), "dinner");
    const std::string response = recipe.value("response", "");
    ASSERT_FALSE(response.empty()) << recipe.dump();
    // The text is the stand-in's answer to the very prompt the page composed.
    EXPECT_EQ(response.rfind("Recipe for: " + recipe.value("prompt", "") + "\n", 0), 0u) << response;
    EXPECT_TRUE(session.sawLine("Received raw text response: Recipe for: "));

    // The app stores the recipe once the page has taken it.
    std::vector<json> stored;
    for (int attempt = 0; attempt < 100 && stored.empty(); ++attempt) {
        stored = storedRecords(session.dataDirectory(), variant, "ai-recipes");
        if (stored.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_EQ(stored.size(), 1u) << session.transcript();
    EXPECT_EQ(stored[0].value("id", std::int64_t{0}), recipe.value("id", std::int64_t{-1}));
    EXPECT_EQ(stored[0].value("response", ""), response);
    EXPECT_EQ(stored[0].value("prompt", ""), recipe.value("prompt", ""));
}

}  // namespace
}  // namespace pravix::e2e
