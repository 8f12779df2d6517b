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
    // Opens the app's stored settings for `variant` in the data directory, the same store the app
    // writes while it runs or before it stops.
    UserDefaults defaults(dataDirectory, variant);
    std::vector<json> records;
    // A key the app never stored gives an empty list, not a failure.
    auto stored = defaults.objectForKey(key);
    if (!stored) {
        return records;
    }
    // Only data values count; each is parsed without exceptions (the nullptr callback and false),
    // so bytes that are not JSON still add one discarded record instead of throwing.
    auto parse = [&](const platform::foundation::PropertyList& value) {
        if (const auto* data = value.dataIf()) {
            records.push_back(json::parse(data->begin(), data->end(), nullptr, false));
        }
    };
    // Two stored shapes are read: an array whose elements each hold one record's JSON bytes, or a
    // single data value holding a JSON array of records.
    if (const auto* array = stored->arrayIf()) {
        for (const auto& element : *array) {
            parse(element);
        }
    } else if (const auto* data = stored->dataIf()) {
        const json list = json::parse(data->begin(), data->end(), nullptr, false);
        // A single value that is not a JSON array leaves the list empty.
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
    // The plan sets an image and stars it twice over, then opens the grid, so the store must keep
    // the two favourites in the order they were added.
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"imageUrl", first}}}}, {{"click", "fav"}},
        {{"set", {{"imageUrl", second}}}}, {{"click", "fav"}},
        {{"click", "favList"}},
    })}});
    launch("com.dovrel.tessaly");

    // The app prints one entity per favourite, so two entities here means both clicks were stored.
    EXPECT_TRUE(session.waitForLine("favourites [Pravix.FavouritesEntity, Pravix.FavouritesEntity] true"))
        << session.transcript();
    // Stopping the app first means the store is read only once the app no longer runs.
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

    // The grid shows one cell at the top left of the sheet, under its bar, with the stand-in's
    // sample image 3 (plain orange) in it: once it shows, click it as a person would.
    DesktopUser user;
    ASSERT_TRUE(user.findWindow("com.dovrel.tessaly")) << "no window\n" << session.transcript();
    const Rgb sample{0xf5, 0xa6, 0x23};
    // Scans one column, a sixth of the way across, from y = 60 to half the height; it returns the
    // first row close to the sample colour within 30, or -1. For an 844-point window that covers
    // rows 60 to 421.
    const auto cellTop = [&](const WindowPicture& picture) {
        for (int y = 60; y < picture.height() / 2; ++y) {
            if (near(picture.at(picture.width() / 6, y), sample, 30)) return y;
        }
        return -1;
    };
    // A sheet leaves a strip of the page above it, dimmed.
    const auto sheetShown = [](const WindowPicture& p) { return p.at(p.width() / 2, 4).r < 215 && p.at(p.width() / 2, 4).r > 120; };
    // On timeout this returns the last picture taken, so the assertion below still shows why it
    // failed.
    const WindowPicture grid = user.waitForPicture([&](const WindowPicture& p) { return sheetShown(p) && cellTop(p) > 0; });
    ASSERT_GT(cellTop(grid), 0) << "the grid shows no cell with the image\n" << session.transcript();
    // Ten points below the cell's top edge lands inside the cell rather than on its border.
    user.click(grid.width() / 6, cellTop(grid) + 10);
    std::optional<PageReport> loaded;
    const auto until = std::chrono::steady_clock::now() + patience;
    // Each pass rescans every report, so the last matching one wins; the loop sleeps 100 ms
    // between passes and gives up after the tests' patience.
    while (!loaded && std::chrono::steady_clock::now() < until) {
        for (const auto& report : session.reports()) {
            if (report.name == "loaded" && report.detail.is_object() &&
                report.detail.value("page", "") == "anime-pixmo-favpage") {
                loaded = report;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(loaded) << "the favourites page did not open\n" << session.transcript();

    // The page asks for the picked image once loaded, and the app hands it over.
    const PageReport picked = expectReport("loadFavImage", loaded->line);
    // The page receives the picked image's URL paired with an empty string.
    EXPECT_EQ(picked.detail, json::array({image, ""})) << session.transcript();
    EXPECT_TRUE(session.waitForLine("\u2728https://bridge.pravix.invalid/load-favimage", loaded->line));
}

TEST_F(Features, RecipeGeneratedFromThePageIsHandedBackAndStored) {
    const std::string variant = "com.dovrel.halbrin";
    // The plan waits for "navigateToGenerated", so the home page stays until the app has handed
    // the recipe back.
    session.setPlan({{"home", json::array({
        {{"set", {{"userPrompt", "lentil curry"}, {"mealPreference", "dinner"}}}},
        {{"click", "generate"}},
        {{"waitFor", "navigateToGenerated"}},
    })}});
    launch(variant);

    const PageReport handedBack = expectReport("navigateToGenerated");
    // The handed-back detail must be an array holding exactly one object, the recipe.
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
    const auto until = std::chrono::steady_clock::now() + patience;
    // The app is still running, so the store is polled every 100 ms until the recipe appears or
    // patience runs out.
    while (stored.empty() && std::chrono::steady_clock::now() < until) {
        stored = storedRecords(session.dataDirectory(), variant, "ai-recipes");
        if (stored.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_EQ(stored.size(), 1u) << session.transcript();
    // The two defaults differ (0 and -1), so an id missing from both sides cannot pass as equal.
    EXPECT_EQ(stored[0].value("id", std::int64_t{0}), recipe.value("id", std::int64_t{-1}));
    EXPECT_EQ(stored[0].value("response", ""), response);
    EXPECT_EQ(stored[0].value("prompt", ""), recipe.value("prompt", ""));
}

}  // namespace
}  // namespace pravix::e2e
