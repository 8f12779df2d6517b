/*
 * Keeps generated recipes in user defaults as an array of JSON data elements and rebuilds that
 * array on every change. Adding appends the encoded recipe. Deleting and favouriting go through
 * rewrite: it decodes each element, hands those with the matching id to a change that returns a
 * new recipe or nothing, and writes the new array back. Listing decodes and filters without
 * writing. Arrays or elements that cannot be read go to keepStoredValueAside before a write would
 * lose them.
 */
#include "Pravix/Features/RecipesManager.h"

#include "Platform/Foundation/Console.h"
#include "Pravix/Features/StoredValueAside.h"

namespace pravix {

using platform::foundation::Console;
using platform::foundation::PropertyList;

RecipesManager& RecipesManager::shared() {
    // Allocated once and never deleted, so the reference stays valid to the end of the process,
    // exit included.
    static RecipesManager* instance = new RecipesManager(platform::foundation::UserDefaults::standard());
    return *instance;
}

// Only a reference is held, so the defaults passed in must outlive the manager.
RecipesManager::RecipesManager(platform::foundation::UserDefaults& defaults) : userDefaults(defaults) {}

std::optional<std::vector<RecipesManager::Element>> RecipesManager::storedElements() const {
    auto stored = userDefaults.objectForKey(userDefaultsKey);
    if (!stored) {
        return std::nullopt;
    }
    return stored->asDataArray();
}

std::optional<RecipesManager::Element> RecipesManager::encodeElement(const AiRecipesModal& recipe) const {
    auto encoded = encoder.encode(recipe);
    if (!encoded) {
        return std::nullopt;
    }
    return Element(encoded->begin(), encoded->end());
}

void RecipesManager::addRecipe(const AiRecipesModal& recipe) {
    // Encoding comes first, so a recipe that fails to encode leaves the stored array untouched.
    auto encoded = encoder.encode(recipe);
    if (!encoded) {
        Console::print("Failed to encode AiRecipesModal: " + encoded.error().localizedDescription());
        return;
    }
    std::vector<Element> elements;
    // An absent key starts an empty array, so the first add writes a one-element array.
    if (auto stored = userDefaults.objectForKey(userDefaultsKey)) {
        if (auto readable = stored->asDataArray()) {
            elements = std::move(*readable);
        } else {
            // Not an array of data values: a new array replaces it, but never without a trace.
            keepStoredValueAside(userDefaults, unreadableRecipesKey, std::move(*stored), "recipes");
        }
    }
    elements.emplace_back(encoded->begin(), encoded->end());
    PropertyList::Array array(elements.begin(), elements.end());
    userDefaults.set(std::move(array), userDefaultsKey);
}

void RecipesManager::rewrite(std::int64_t id, const Change& change) {
    auto stored = userDefaults.objectForKey(userDefaultsKey);
    // Without a readable array there is nothing to change and nothing is written.
    auto elements = stored ? stored->asDataArray() : std::nullopt;
    if (!elements) {
        return;
    }
    PropertyList::Array rewritten;
    rewritten.reserve(elements->size());
    bool dropsUnreadable = false;
    // Every element carrying the id is changed, not only the first. For example, deleteRecipe(7)
    // on [id 3, id 7 favourite, id 7 not favourite] writes [id 3 with its bytes unchanged, id 7
    // marked deleted].
    for (auto& element : *elements) {
        auto recipe = decoder.decode<AiRecipesModal>(element);
        if (!recipe) {
            dropsUnreadable = true;
            continue;
        }
        if (recipe->id != id) {
            // Untouched elements keep their bytes (and their compact or pretty form).
            rewritten.emplace_back(std::move(element));
            continue;
        }
        if (auto changed = change(std::move(*recipe))) {
            if (auto encoded = encodeElement(*changed)) {
                rewritten.emplace_back(std::move(*encoded));
            }
        }
    }
    if (dropsUnreadable) {
        // The new array leaves out what does not decode; the old one is kept whole first.
        keepStoredValueAside(userDefaults, unreadableRecipesKey, std::move(*stored), "recipes");
    }
    userDefaults.set(std::move(rewritten), userDefaultsKey);
}

void RecipesManager::deleteRecipe(std::int64_t id) {
    rewrite(id, [](AiRecipesModal recipe) -> std::optional<AiRecipesModal> {
        if (!recipe.favorite) {
            return std::nullopt;
        }
        recipe.isDeleted = true;
        return recipe;
    });
}

void RecipesManager::setRecipeFavorite(std::int64_t id, bool favorite) {
    rewrite(id, [favorite](AiRecipesModal recipe) -> std::optional<AiRecipesModal> {
        if (recipe.isDeleted && !favorite) {
            return std::nullopt;
        }
        recipe.favorite = favorite;
        return recipe;
    });
}

std::optional<std::string> RecipesManager::recipesJSON(bool favouritesOnly) {
    std::vector<AiRecipesModal> selection;
    // No stored array gives an empty selection, which is encoded as an empty JSON array rather
    // than nothing.
    if (auto elements = storedElements()) {
        for (const auto& element : *elements) {
            auto recipe = decoder.decode<AiRecipesModal>(element);
            if (!recipe) {
                continue;
            }
            // With favouritesOnly a deleted favourite is still listed; otherwise every recipe not
            // marked deleted is listed, favourite or not.
            if (favouritesOnly ? recipe->favorite : !recipe->isDeleted) {
                selection.push_back(std::move(*recipe));
            }
        }
    }
    encoder.outputFormatting.prettyPrinted = true;
    auto encoded = encoder.encode(selection);
    if (!encoded) {
        return std::nullopt;
    }
    return std::move(*encoded);
}

}  // namespace pravix
