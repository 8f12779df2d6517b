#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// The modal screen of the preference pages (onboarding, and the "change" mode from the settings).
// For now it carries what its presenters set; the page, its commands and the native close control
// come with the preference pages themselves.
class PreferencesViewController : public platform::uikit::UIViewController {
public:
    std::string context;
    // Where the screen was opened from; the settings screen writes "Settings".
    std::string entryPoint = "_";
    // True hides the native close control.
    bool closeFlag = false;
    // The page mode to open ("onboarding", "changePref"); set before the view loads.
    std::optional<std::string> fileName;
};

}  // namespace pravix
