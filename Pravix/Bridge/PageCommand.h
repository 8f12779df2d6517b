#pragma once

#include <memory>
#include <string>

namespace pravix {

class SharedFeaturesVC;

// One page command on its way through the dispatcher's table: what every row's action receives.
// It refers to the dispatcher's own values and lives only for the action's call: an action that
// keeps one of them for later copies it (an init-capture `[url = command.url]` does).
struct PageCommand {
    // The web screen whose page sent the command; a HomeWVC, Tab2WVC or ArticleViewController.
    const std::shared_ptr<SharedFeaturesVC>& screen;
    // The absolute text of the navigation's URL.
    const std::string& url;
    // The bridge host followed by the chosen row's path, as the rows' error lines name it.
    const std::string& matchText;
};

}  // namespace pravix
