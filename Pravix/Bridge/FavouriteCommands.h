#pragma once

#include "Pravix/Bridge/PageCommand.h"

// The dispatcher's favourite and image rows: favourites added and removed, images downloaded to
// the photo library or shared, the favourites grid and the picked image handed to its page.
namespace pravix::favouriteCommands {

void addFavourite(const PageCommand& command);        // "/fav/"
void removeFavourite(const PageCommand& command);     // "/remove-fav"
void downloadAll(const PageCommand& command);         // "/download-all/"
void download(const PageCommand& command);            // "/download/"
void share(const PageCommand& command);               // "/share/"
void showFavouritesList(const PageCommand& command);  // "/fav-list"
void loadFavouriteImage(const PageCommand& command);  // "/load-favimage"

}  // namespace pravix::favouriteCommands
