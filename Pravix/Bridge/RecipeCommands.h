#pragma once

#include "Pravix/Bridge/PageCommand.h"

// The dispatcher's recipe rows: the generation request, the stored recipes and their favourite
// marks, and the recipe pages of the second tab.
namespace pravix::recipeCommands {

void removeRecipe(const PageCommand& command);      // "/remove-recipe"
void loadGenerated(const PageCommand& command);     // "/load-generated"
void generate(const PageCommand& command);          // "/generate"
void favoriteRecipe(const PageCommand& command);    // "/favorite/"
void unfavoriteRecipe(const PageCommand& command);  // "/unfavorite/"
void loadFavourites(const PageCommand& command);    // "/load-favourites"
void fridgeGoBack(const PageCommand& command);      // "/fridgegoback"
void workoutCategory(const PageCommand& command);   // "/workoutCategory/"

}  // namespace pravix::recipeCommands
