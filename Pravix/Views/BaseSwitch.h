#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UISwitch.h"

namespace pravix {

// A switch with an "off" colour and a thumb image, both set by name from the storyboard.
// Main queue only.
class BaseSwitch : public platform::uikit::UISwitch {
public:
    using UISwitch::UISwitch;

    std::optional<platform::uikit::Color> offTint() const { return offTint_; }
    // Stored; tint and background take it, and the layer's corners become half the switch's
    // height (as it is now), so the background follows the track's round ends.
    void setOffTint(std::optional<platform::uikit::Color> color);
    const std::optional<platform::uikit::UIImage>& thumbImage() const { return thumbImage_; }
    // Stored; the thumb is painted with the image tiled as its colour. None leaves the thumb as it is.
    void setThumbImage(std::optional<platform::uikit::UIImage> image);

    // Keys: "offTint", "thumbImage", and the switch's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;

private:
    std::optional<platform::uikit::Color> offTint_;
    std::optional<platform::uikit::UIImage> thumbImage_;
};

}  // namespace pravix
