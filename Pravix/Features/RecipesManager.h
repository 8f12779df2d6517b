#pragma once

#include "Pravix/Features/AiRecipesModal.h"

#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pravix {

// The generated recipes, kept in user defaults under "ai-recipes" as an array of data values,
// each the JSON text of one recipe in the order of adding. Nothing is held in memory: every call
// reads the array afresh. Deleting a favourite only marks it deleted so that it stays among the
// favourites. Main queue only.
class RecipesManager {
public:
    // Created on first use with the standard user defaults; lives for the process.
    static RecipesManager& shared();

    explicit RecipesManager(platform::foundation::UserDefaults& userDefaults);
    RecipesManager(const RecipesManager&) = delete;
    RecipesManager& operator=(const RecipesManager&) = delete;

    platform::foundation::UserDefaults& userDefaults;
    // One encoder for every write and the listing: compact until the first listing switches it to
    // pretty output for the rest of the process, so later writes are stored pretty-printed.
    platform::foundation::JsonEncoder encoder;
    platform::foundation::JsonDecoder decoder;
    const std::string userDefaultsKey = "ai-recipes";
    // Where a stored array is kept, with a console line, before a write would lose part of it: a
    // value that is not an array of data values before an add replaces it, or elements that do
    // not decode before a change drops them.
    static constexpr const char* unreadableRecipesKey = "ai-recipes.unreadable";

    void addRecipe(const AiRecipesModal& recipe);
    // Removes the recipes with this id, except favourites, which are marked deleted.
    void deleteRecipe(std::int64_t id);
    // Sets the favourite flag of the recipes with this id; clearing it on a deleted favourite
    // removes the recipe for good.
    void setRecipeFavorite(std::int64_t id, bool favorite);
    // The JSON array of the favourites (deleted ones included) or of every recipe not deleted;
    // empty only when encoding fails.
    std::optional<std::string> recipesJSON(bool favouritesOnly);

private:
    using Element = platform::foundation::PropertyList::Data;
    // What happens to one stored element carrying the id: its new form, or nothing to drop it.
    using Change = std::function<std::optional<AiRecipesModal>(AiRecipesModal)>;

    std::optional<std::vector<Element>> storedElements() const;
    void rewrite(std::int64_t id, const Change& change);
    std::optional<Element> encodeElement(const AiRecipesModal& recipe) const;
};

}  // namespace pravix
