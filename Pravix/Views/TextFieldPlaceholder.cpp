/*
 * Lets any text field take a placeholder colour from the storyboard by rebuilding its attributed
 * placeholder, and reads the colour back from that placeholder.
 */
#include "Pravix/Views/TextFieldPlaceholder.h"

#include "Platform/UIKit/ClassRegistry.h"

namespace pravix {

namespace uikit = platform::uikit;

namespace {
// The font a text field shows until it is given one.
const uikit::UIFont defaultFieldFont = uikit::UIFont::systemFont(17);
}  // namespace

void setPlaceHolderTextColor(uikit::UITextField& field, std::optional<uikit::Color> color) {
    if (!color) return;
    // Built from the text, colour and font as they are now, with empty text and defaultFieldFont
    // standing in for those the field lacks.
    field.setAttributedPlaceholder(
        uikit::NSAttributedString{field.placeholder().value_or(""), *color, field.font().value_or(defaultFieldFont)});
}

std::optional<uikit::Color> placeHolderTextColor(const uikit::UITextField& field) {
    const auto& placeholder = field.attributedPlaceholder();
    return placeholder ? placeholder->foregroundColor : std::nullopt;
}

void registerTextFieldPlaceholderKey(uikit::ClassRegistry& registry) {
    registry.addInspectableExtension<uikit::UITextField>(
        "placeHolderTextColor", [](uikit::UITextField& field, const uikit::AttributeValue& value) {
            // A nil colour is accepted and changes nothing; a value that is not a colour is
            // refused.
            if (value.isNil()) return true;
            const auto color = value.asColor();
            if (!color) return false;
            setPlaceHolderTextColor(field, *color);
            return true;
        });
}

}  // namespace pravix
