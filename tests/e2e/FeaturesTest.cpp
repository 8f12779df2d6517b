// Native features reached from the real pages: favourites and the recipe generation.
#include <thread>

#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/E2eTest.h"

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
