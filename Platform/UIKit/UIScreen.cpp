/*
 * Reads the main screen's bounds, scale and idiom from Foundation's Device on every call, so
 * values the host sets show at once. Pad maps to Pad, and every other idiom maps to Phone.
 */
#include "Platform/UIKit/UIScreen.h"

#include "Platform/Foundation/Device.h"

namespace platform::uikit {

UIScreen& UIScreen::main() {
    static UIScreen screen;
    return screen;
}

CGRect UIScreen::bounds() const {
    const auto metrics = foundation::Device::current().mainScreen();
    return {0, 0, metrics.width, metrics.height};
}

CGFloat UIScreen::scale() const { return foundation::Device::current().mainScreen().scale; }

UIUserInterfaceIdiom UIScreen::userInterfaceIdiom() const {
    return foundation::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::Pad
               ? UIUserInterfaceIdiom::Pad
               : UIUserInterfaceIdiom::Phone;
}

}  // namespace platform::uikit
