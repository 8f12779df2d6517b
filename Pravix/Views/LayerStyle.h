#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/AttributeValue.h"

// The layer style properties that the view kit's classes share. They keep no value of their own:
// reading gives what the layer holds now and setting writes the layer at once. The kit's lengths
// are 32-bit floats while the layer keeps 64-bit ones, so a value read back is the layer's value
// narrowed to 32 bits. Main queue only.
namespace pravix {

// The properties by their storyboard keys; a class of the kit offers a set of them.
enum class LayerStyleKeys : unsigned {
    none = 0,
    cornerRadius = 1u << 0,
    borderWidth = 1u << 1,
    borderColor = 1u << 2,
    roundCorners = 1u << 3,
    shadowOffset = 1u << 4,
    shadowColor = 1u << 5,
    shadowOpacity = 1u << 6,
    shadowRadius = 1u << 7,
};

constexpr LayerStyleKeys operator|(LayerStyleKeys a, LayerStyleKeys b) {
    return static_cast<LayerStyleKeys>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool offers(LayerStyleKeys set, LayerStyleKeys key) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(key)) != 0;
}

inline constexpr LayerStyleKeys shadowLayerStyleKeys = LayerStyleKeys::shadowOffset | LayerStyleKeys::shadowColor |
                                                       LayerStyleKeys::shadowOpacity | LayerStyleKeys::shadowRadius;
// Corners, border and the round-corners flag: what a label offers.
inline constexpr LayerStyleKeys outlineLayerStyleKeys = LayerStyleKeys::cornerRadius | LayerStyleKeys::borderWidth |
                                                        LayerStyleKeys::borderColor | LayerStyleKeys::roundCorners;
inline constexpr LayerStyleKeys allLayerStyleKeys = outlineLayerStyleKeys | shadowLayerStyleKeys;

// When `roundCorners` takes effect. Immediate: the half-width radius (or the recorded one) is set
// at once. Queued: the choice is made at once and applied in a block on the main queue, with the
// frame width and recorded radius as they are when the block runs; a view loading from the
// storyboard thus rounds itself after all its attributes are in.
enum class CornerStep { immediate, queued };

namespace layerstyle {

using platform::quartzcore::CALayer;
using platform::quartzcore::CGSize;
using platform::quartzcore::Color;

float cornerRadius(const CALayer& layer);
void setCornerRadius(CALayer& layer, float radius);
float borderWidth(const CALayer& layer);
void setBorderWidth(CALayer& layer, float width);
// The clear colour when the layer has none; setting none leaves the layer without one.
Color borderColor(const CALayer& layer);
void setBorderColor(CALayer& layer, std::optional<Color> color);
CGSize shadowOffset(const CALayer& layer);
void setShadowOffset(CALayer& layer, CGSize offset);
Color shadowColor(const CALayer& layer);
void setShadowColor(CALayer& layer, std::optional<Color> color);
float shadowOpacity(const CALayer& layer);
void setShadowOpacity(CALayer& layer, float opacity);
float shadowRadius(const CALayer& layer);
void setShadowRadius(CALayer& layer, float radius);

// Sets whichever of "cornerRadius", "borderWidth", "borderColor", "shadowOffset", "shadowColor",
// "shadowOpacity" and "shadowRadius" `keys` offers, from a storyboard value. False for any other key
// or a value of the wrong kind.
bool setAttribute(CALayer& layer, const std::string& key, const platform::uikit::AttributeValue& value,
                  LayerStyleKeys keys);

// Runs `step` in a block on the main queue.
void queue(std::function<void()> step);

}  // namespace layerstyle

// Gives a view class `Base` the layer style properties of `Keys` (the others do not exist on it)
// and takes them from the storyboard by key, passing every other key to `Base`. Each view keeps
// `roundCorners` and `currentCornerRadius` for itself; they are never reset.
//
// The corner rule, when `roundCorners` is set: the flag is stored; `currentCornerRadius` becomes
// the layer's corner radius of that moment; then the radius becomes half the frame width when the
// flag is true, or `currentCornerRadius` when it is false (so turning the flag off never restores
// an earlier radius). The height plays no part, and later size changes do not update the radius.
template <class Base, LayerStyleKeys Keys = allLayerStyleKeys, CornerStep Step = CornerStep::immediate>
class LayerStyled : public Base {
public:
    using Base::Base;

    float cornerRadius() const requires(offers(Keys, LayerStyleKeys::cornerRadius)) {
        return layerstyle::cornerRadius(*this->layer());
    }
    void setCornerRadius(float radius) requires(offers(Keys, LayerStyleKeys::cornerRadius)) {
        layerstyle::setCornerRadius(*this->layer(), radius);
    }
    float borderWidth() const requires(offers(Keys, LayerStyleKeys::borderWidth)) {
        return layerstyle::borderWidth(*this->layer());
    }
    void setBorderWidth(float width) requires(offers(Keys, LayerStyleKeys::borderWidth)) {
        layerstyle::setBorderWidth(*this->layer(), width);
    }
    platform::quartzcore::Color borderColor() const requires(offers(Keys, LayerStyleKeys::borderColor)) {
        return layerstyle::borderColor(*this->layer());
    }
    void setBorderColor(std::optional<platform::quartzcore::Color> color)
        requires(offers(Keys, LayerStyleKeys::borderColor)) {
        layerstyle::setBorderColor(*this->layer(), color);
    }
    platform::quartzcore::CGSize shadowOffset() const requires(offers(Keys, LayerStyleKeys::shadowOffset)) {
        return layerstyle::shadowOffset(*this->layer());
    }
    void setShadowOffset(platform::quartzcore::CGSize offset) requires(offers(Keys, LayerStyleKeys::shadowOffset)) {
        layerstyle::setShadowOffset(*this->layer(), offset);
    }
    platform::quartzcore::Color shadowColor() const requires(offers(Keys, LayerStyleKeys::shadowColor)) {
        return layerstyle::shadowColor(*this->layer());
    }
    void setShadowColor(std::optional<platform::quartzcore::Color> color)
        requires(offers(Keys, LayerStyleKeys::shadowColor)) {
        layerstyle::setShadowColor(*this->layer(), color);
    }
    float shadowOpacity() const requires(offers(Keys, LayerStyleKeys::shadowOpacity)) {
        return layerstyle::shadowOpacity(*this->layer());
    }
    void setShadowOpacity(float opacity) requires(offers(Keys, LayerStyleKeys::shadowOpacity)) {
        layerstyle::setShadowOpacity(*this->layer(), opacity);
    }
    float shadowRadius() const requires(offers(Keys, LayerStyleKeys::shadowRadius)) {
        return layerstyle::shadowRadius(*this->layer());
    }
    void setShadowRadius(float radius) requires(offers(Keys, LayerStyleKeys::shadowRadius)) {
        layerstyle::setShadowRadius(*this->layer(), radius);
    }

    bool roundCorners() const requires(offers(Keys, LayerStyleKeys::roundCorners)) { return roundCorners_; }
    void setRoundCorners(bool round) requires(offers(Keys, LayerStyleKeys::roundCorners)) {
        roundCorners_ = round;
        currentCornerRadius_ = layerstyle::cornerRadius(*this->layer());
        if constexpr (Step == CornerStep::immediate) {
            this->layer()->setCornerRadius(round ? this->frame().size.width / 2
                                                 : static_cast<double>(*currentCornerRadius_));
        } else {
            // The block keeps the view until it has run, as the queued step of a loading view must.
            auto self = std::static_pointer_cast<LayerStyled>(this->weak_from_this().lock());
            if (!self) return;
            layerstyle::queue([self, round] {
                if (round) {
                    self->layer()->setCornerRadius(self->frame().size.width / 2);
                    self->layoutSubviews();
                } else {
                    self->layer()->setCornerRadius(self->currentCornerRadius_.value_or(0));
                }
            });
        }
    }
    // The layer's corner radius as it was when `roundCorners` was last set.
    std::optional<float> currentCornerRadius() const { return currentCornerRadius_; }

    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override {
        if constexpr (offers(Keys, LayerStyleKeys::roundCorners)) {
            if (key == "roundCorners") {
                const auto flag = value.asBool();
                if (!flag) return false;
                setRoundCorners(*flag);
                return true;
            }
        }
        if (layerstyle::setAttribute(*this->layer(), key, value, Keys)) return true;
        return Base::setInspectable(key, value);
    }

private:
    std::optional<float> currentCornerRadius_;
    bool roundCorners_ = false;
};

}  // namespace pravix
