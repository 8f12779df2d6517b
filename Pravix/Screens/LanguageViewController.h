#pragma once

#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// The language picker. For now it carries what its presenters set; the list, the choice and the
// onboarding data come with the language screen itself.
class LanguageViewController : public platform::uikit::UIViewController {
public:
    // True hides the close control (the first-run picker must be answered).
    bool closeFlag = true;
};

}  // namespace pravix
