#include "Pravix/Bridge/RecipeCommands.h"

// These rows are matched in their place in the table; their actions arrive with the recipe store
// and the second tab. Until then a matched row does nothing and its navigation is cancelled like
// every command's.
namespace pravix::recipeCommands {

void removeRecipe(const PageCommand& /*command*/) {}
void loadGenerated(const PageCommand& /*command*/) {}
void generate(const PageCommand& /*command*/) {}
void favoriteRecipe(const PageCommand& /*command*/) {}
void unfavoriteRecipe(const PageCommand& /*command*/) {}
void loadFavourites(const PageCommand& /*command*/) {}
void fridgeGoBack(const PageCommand& /*command*/) {}
void workoutCategory(const PageCommand& /*command*/) {}

}  // namespace pravix::recipeCommands
