#pragma once

#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// The settings screen, presented by the page command "settings". Its rows come with the settings
// screen itself.
class SettingsViewController : public platform::uikit::UIViewController {};

}  // namespace pravix
