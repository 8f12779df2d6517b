/*
 * Looks a colour up by name in the main bundle's colours, returning a copy or nothing.
 */
#include "Platform/UIKit/UIColor.h"

#include "Platform/Foundation/Bundle.h"

namespace platform::uikit {

std::optional<Color> UIColor::named(const std::string& name) {
    const auto color = foundation::Bundle::main().colorNamed(name);
    return color ? std::optional<Color>(*color) : std::nullopt;
}

}  // namespace platform::uikit
