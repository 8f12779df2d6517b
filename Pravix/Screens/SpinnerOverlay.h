#pragma once

#include <memory>
#include <optional>

#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIViewController.h"

namespace pravix {

// The overlay that SViewController lays over its view while work is under way: a transparent
// view with a centred, always-animating medium indicator. Its view is built on first use.
class SpinnerViewController : public platform::uikit::UIViewController {
public:
    SpinnerViewController();

    std::shared_ptr<platform::uikit::UIActivityIndicatorView> spinner;
    // The indicator's colour; none means the system's secondary label colour.
    std::optional<platform::uikit::Color> color;

    void loadView() override;
};

}  // namespace pravix
