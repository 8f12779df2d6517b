// The stored recipes, from any stored array of elements (readable or not) through any sequence of
// adds, deletes, favourite changes and listings, checked against the store's rules:
// - delete: a favourite becomes a deleted favourite, any other recipe with the id goes;
// - favourite flag: set on every recipe with the id; clearing it on a deleted favourite removes
//   the recipe for good;
// - deletes and flag changes drop unreadable elements and keep every other element byte for byte;
//   adding keeps them all and appends;
// - the listings hold, in stored order, the favourites (deleted ones included) or every recipe
//   not deleted, and read back as the recipes they list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Features/RecipesManager.h"
#include "fuzz/FuzzProperty.h"

namespace foundation = platform::foundation;
using pravix::AiRecipesModal;
using pravix::RecipesManager;
using Element = foundation::PropertyList::Data;

namespace {

// One stored element as the store's rules see it: its bytes, and the recipe they hold when they
// can be read. After a rewrite of its id, only the recipe is known (the bytes are the store's).
struct Stored {
    std::optional<Element> bytes;
    std::optional<AiRecipesModal> recipe;
};

std::optional<AiRecipesModal> readRecipe(const Element& bytes) {
    auto recipe = foundation::JsonDecoder().decode<AiRecipesModal>(bytes);
    return recipe ? std::optional<AiRecipesModal>(std::move(*recipe)) : std::nullopt;
}

AiRecipesModal madeRecipe(FuzzedDataProvider& input, const std::vector<std::int64_t>& ids) {
    AiRecipesModal recipe;
    recipe.id = ids[input.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
    recipe.userPrompt = input.PickValueInArray({"soup", "", "p\u00e2te \"fra\u00eeche\"", "a\nb"});
    recipe.prompt = input.PickValueInArray({"make soup", "", "\u2603"});
    if (input.ConsumeBool()) recipe.timePreference = "quick";
    if (input.ConsumeBool()) recipe.mealPreference = "dinner";
    if (input.ConsumeBool()) recipe.response = input.PickValueInArray({"Boil water.", "", "{\"not\": \"json\"}"});
    recipe.favorite = input.ConsumeBool();
    recipe.isDeleted = input.ConsumeBool();
    return recipe;
}

Element encoded(const AiRecipesModal& recipe, bool pretty) {
    foundation::JsonEncoder encoder;
    encoder.outputFormatting.prettyPrinted = pretty;
    const auto text = encoder.encode(recipe);
    FUZZ_REQUIRE(text.ok());
    return Element(text->begin(), text->end());
}

void checkStore(foundation::UserDefaults& defaults, const std::vector<Stored>& expected) {
    const auto value = defaults.objectForKey("ai-recipes");
    FUZZ_REQUIRE(value.has_value());
    const auto elements = value->asDataArray();
    FUZZ_REQUIRE(elements.has_value());
    FUZZ_REQUIRE(elements->size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].bytes) {
            FUZZ_REQUIRE((*elements)[i] == *expected[i].bytes);
        } else {
            FUZZ_REQUIRE(readRecipe((*elements)[i]) == expected[i].recipe);
        }
    }
}

void checkListing(RecipesManager& store, const std::vector<Stored>& expected, bool favourites) {
    std::vector<AiRecipesModal> wanted;
    for (const auto& element : expected) {
        if (element.recipe && (favourites ? element.recipe->favorite : !element.recipe->isDeleted)) {
            wanted.push_back(*element.recipe);
        }
    }
    const auto text = store.recipesJSON(favourites);
    FUZZ_REQUIRE(text.has_value());
    const auto listed = foundation::JsonDecoder().decode<std::vector<AiRecipesModal>>(*text);
    FUZZ_REQUIRE(listed.ok());
    FUZZ_REQUIRE(*listed == wanted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole console;
    FuzzedDataProvider input(data, size);
    foundation::UserDefaults defaults;  // in memory
    const std::vector<std::int64_t> ids = {1, 2, -7, input.ConsumeIntegral<std::int64_t>()};

    // What was stored before: an array of elements, each a recipe (compact or pretty) or any bytes.
    std::optional<std::vector<Stored>> expected;
    if (input.ConsumeIntegralInRange(0, 7) != 0) {
        expected.emplace();
        const int count = input.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count; ++i) {
            Element bytes;
            if (input.ConsumeBool()) {
                bytes = encoded(madeRecipe(input, ids), input.ConsumeBool());
            } else {
                const std::string text = input.ConsumeRandomLengthString(160);
                bytes.assign(text.begin(), text.end());
            }
            expected->push_back({bytes, readRecipe(bytes)});
        }
        foundation::PropertyList::Array array;
        for (const auto& element : *expected) array.emplace_back(*element.bytes);
        defaults.set(std::move(array), "ai-recipes");
    } else if (input.ConsumeBool()) {
        defaults.set(foundation::PropertyList("not an array"), "ai-recipes");
    }

    RecipesManager store(defaults);
    while (input.remaining_bytes() > 0) {
        const std::int64_t id = ids[input.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const AiRecipesModal recipe = madeRecipe(input, ids);
            store.addRecipe(recipe);
            if (!expected) expected.emplace();
            expected->push_back({std::nullopt, recipe});
            break;
        }
        case 1:
        case 2: {
            const bool deleting = input.ConsumeBool();
            const bool flag = input.ConsumeBool();
            if (deleting) {
                store.deleteRecipe(id);
            } else {
                store.setRecipeFavorite(id, flag);
            }
            if (!expected) {
                // Nothing stored, or no array of data values: nothing is written.
                continue;
            }
            std::vector<Stored> next;
            for (auto& element : *expected) {
                if (!element.recipe) continue;
                if (element.recipe->id != id) {
                    next.push_back(element);
                    continue;
                }
                AiRecipesModal recipe = *element.recipe;
                if (deleting) {
                    if (!recipe.favorite) continue;
                    recipe.isDeleted = true;
                } else {
                    if (recipe.isDeleted && !flag) continue;
                    recipe.favorite = flag;
                }
                next.push_back({std::nullopt, recipe});
            }
            *expected = std::move(next);
            break;
        }
        default:
            checkListing(store, expected.value_or(std::vector<Stored>{}), input.ConsumeBool());
            continue;
        }
        if (expected) checkStore(defaults, *expected);
    }
    return 0;
}
