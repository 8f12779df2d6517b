#pragma once

#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// A plain screen with no behaviour of its own, available to the storyboard by class name.
class ViewController : public platform::uikit::UIViewController {};

}  // namespace pravix
