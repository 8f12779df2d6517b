/*
 * A switch whose off tint and thumb image the storyboard sets by key; each setter stores the value
 * and applies it at once.
 */
#include "Pravix/Views/BaseSwitch.h"

namespace pravix {

namespace uikit = platform::uikit;

void BaseSwitch::setOffTint(std::optional<uikit::Color> color) {
    offTint_ = color;
    setTintColor(color);
    setBackgroundColor(color);
    // Half the current height rounds the background into a capsule, so the frame must already be
    // laid out; a zero height leaves square corners.
    layer()->setCornerRadius(frame().size.height / 2);
}

void BaseSwitch::setThumbImage(std::optional<uikit::UIImage> image) {
    thumbImage_ = image;
    if (image) setThumbTintPattern(std::move(image));
}

bool BaseSwitch::setInspectable(const std::string& key, const uikit::AttributeValue& value) {
    if (key == "offTint") {
        if (value.isNil()) return setOffTint(std::nullopt), true;
        if (auto color = value.asColor()) return setOffTint(*color), true;
        // A value of the wrong kind returns false, leaving the key unhandled; other keys go to
        // UISwitch.
        return false;
    }
    if (key == "thumbImage") {
        if (value.isNil()) return setThumbImage(std::nullopt), true;
        if (auto image = value.asImage()) return setThumbImage(*image), true;
        return false;
    }
    return UISwitch::setInspectable(key, value);
}

}  // namespace pravix
