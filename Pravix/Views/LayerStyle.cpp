/*
 * Implements the shared layer style helpers: thin getters and setters that convert between the
 * kit's 32-bit floats and the layer's values, and setAttribute, which maps a storyboard key and
 * value onto one of those setters only when the caller's key set offers that property. queue hands
 * a step to the shared main queue for LayerStyled's queued corner rounding.
 */
#include "Pravix/Views/LayerStyle.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIColor.h"

namespace pravix::layerstyle {

using platform::uikit::AttributeValue;
using platform::uikit::UIColor;

float cornerRadius(const CALayer& layer) { return static_cast<float>(layer.cornerRadius()); }
void setCornerRadius(CALayer& layer, float radius) { layer.setCornerRadius(radius); }
float borderWidth(const CALayer& layer) { return static_cast<float>(layer.borderWidth()); }
void setBorderWidth(CALayer& layer, float width) { layer.setBorderWidth(width); }
// Because of value_or, a layer with no border colour reads as clear, so this getter cannot tell no
// colour from an explicit clear one.
Color borderColor(const CALayer& layer) { return layer.borderColor().value_or(UIColor::clear()); }
void setBorderColor(CALayer& layer, std::optional<Color> color) { layer.setBorderColor(color); }
CGSize shadowOffset(const CALayer& layer) { return layer.shadowOffset(); }
void setShadowOffset(CALayer& layer, CGSize offset) { layer.setShadowOffset(offset); }
Color shadowColor(const CALayer& layer) { return layer.shadowColor().value_or(UIColor::clear()); }
void setShadowColor(CALayer& layer, std::optional<Color> color) { layer.setShadowColor(color); }
float shadowOpacity(const CALayer& layer) { return layer.shadowOpacity(); }
void setShadowOpacity(CALayer& layer, float opacity) { layer.setShadowOpacity(opacity); }
float shadowRadius(const CALayer& layer) { return static_cast<float>(layer.shadowRadius()); }
void setShadowRadius(CALayer& layer, float radius) { layer.setShadowRadius(radius); }

// async returns at once, and the step runs on a later turn of the main queue.
void queue(std::function<void()> step) { platform::dispatch::MainQueue::shared().async(std::move(step)); }

namespace {

// A colour attribute: nil clears, anything else must be a colour.
bool withColor(const AttributeValue& value, void (*apply)(CALayer&, std::optional<Color>), CALayer& layer) {
    // A nil value clears the colour instead of being rejected, so a storyboard can remove a border
    // or shadow colour.
    if (value.isNil()) {
        apply(layer, std::nullopt);
        return true;
    }
    const auto color = value.asColor();
    if (!color) return false;
    apply(layer, *color);
    return true;
}

// Numbers arrive as doubles and are narrowed to float before they reach the setter; any
// non-numeric value yields false and leaves the layer unchanged.
bool withFloat(const AttributeValue& value, void (*apply)(CALayer&, float), CALayer& layer) {
    const auto number = value.asDouble();
    if (!number) return false;
    apply(layer, static_cast<float>(*number));
    return true;
}

}  // namespace

bool setAttribute(CALayer& layer, const std::string& key, const AttributeValue& value, LayerStyleKeys keys) {
    // has tests the caller's key set. A known key whose property the set does not offer drops to
    // the final false, so the caller passes it on to its base.
    const auto has = [keys](LayerStyleKeys wanted) { return offers(keys, wanted); };
    if (key == "cornerRadius" && has(LayerStyleKeys::cornerRadius)) return withFloat(value, setCornerRadius, layer);
    if (key == "borderWidth" && has(LayerStyleKeys::borderWidth)) return withFloat(value, setBorderWidth, layer);
    if (key == "borderColor" && has(LayerStyleKeys::borderColor)) return withColor(value, setBorderColor, layer);
    if (key == "shadowOpacity" && has(LayerStyleKeys::shadowOpacity)) return withFloat(value, setShadowOpacity, layer);
    if (key == "shadowRadius" && has(LayerStyleKeys::shadowRadius)) return withFloat(value, setShadowRadius, layer);
    if (key == "shadowColor" && has(LayerStyleKeys::shadowColor)) return withColor(value, setShadowColor, layer);
    // The offset needs a size value; a number or a colour here reports false without touching the
    // layer.
    if (key == "shadowOffset" && has(LayerStyleKeys::shadowOffset)) {
        const auto size = value.asSize();
        if (!size) return false;
        setShadowOffset(layer, *size);
        return true;
    }
    // roundCorners never matches here; LayerStyled handles that key before calling this function.
    return false;
}

}  // namespace pravix::layerstyle
