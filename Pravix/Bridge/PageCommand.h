#pragma once

#include <memory>
#include <string>

namespace pravix {

class SharedFeaturesVC;

// One page command on its way through the dispatcher's table: what every row's action receives.
struct PageCommand {
    // The web screen whose page sent the command; a HomeWVC, Tab2WVC or ArticleViewController.
    std::shared_ptr<SharedFeaturesVC> screen;
    // The absolute text of the navigation's URL.
    std::string url;
    // The bridge host followed by the chosen row's path, as the rows' error lines name it.
    std::string matchText;
};

}  // namespace pravix
