#pragma once

#include <optional>

#include "Platform/UIKit/UITextField.h"

namespace platform::uikit {
class ClassRegistry;
}

// `placeHolderTextColor`, which every text field offers (an extension of the text field class,
// not a subclass). Main queue only.
namespace pravix {

// Restyles the placeholder present now: the field's placeholder text (empty when it has none) in
// `color` and the field's font. Later placeholder texts are not restyled. None changes nothing.
void setPlaceHolderTextColor(platform::uikit::UITextField& field, std::optional<platform::uikit::Color> color);
// Nothing is stored for it: the foreground colour of the placeholder as it is now.
std::optional<platform::uikit::Color> placeHolderTextColor(const platform::uikit::UITextField& field);

// Lets the storyboard set "placeHolderTextColor" on every text field.
void registerTextFieldPlaceholderKey(platform::uikit::ClassRegistry& registry);

}  // namespace pravix
