#include "Pravix/Bridge/FavouriteCommands.h"

// These rows are matched in their place in the table; their actions arrive with the favourites
// store and the image commands. Until then a matched row does nothing and its navigation is
// cancelled like every command's.
namespace pravix::favouriteCommands {

void addFavourite(const PageCommand& /*command*/) {}
void removeFavourite(const PageCommand& /*command*/) {}
void downloadAll(const PageCommand& /*command*/) {}
void download(const PageCommand& /*command*/) {}
void share(const PageCommand& /*command*/) {}
void showFavouritesList(const PageCommand& /*command*/) {}
void loadFavouriteImage(const PageCommand& /*command*/) {}

}  // namespace pravix::favouriteCommands
