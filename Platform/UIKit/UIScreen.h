#pragma once

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

enum class UIUserInterfaceIdiom { Phone, Pad };

// The main screen. Its size, scale and idiom come from Foundation's Device, which the desktop host
// (or a test) sets; the system appearance is kept here.
class UIScreen {
public:
    static UIScreen& main();

    // Bounds in points, origin (0, 0).
    CGRect bounds() const;
    CGFloat scale() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;

    // The system-wide appearance that windows without an override follow (light by default).
    UIUserInterfaceStyle systemUserInterfaceStyle() const { return systemStyle_; }
    void setSystemUserInterfaceStyle(UIUserInterfaceStyle style) { systemStyle_ = style; }

private:
    UIScreen() = default;
    UIUserInterfaceStyle systemStyle_ = UIUserInterfaceStyle::Light;
};

}  // namespace platform::uikit
