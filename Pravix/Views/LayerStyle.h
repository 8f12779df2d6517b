#pragma once

#include <optional>
#include <string>

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/AttributeValue.h"

// The layer style properties that the view kit's classes share. They keep no value of their own:
// reading gives what the layer holds now and setting writes the layer at once. The kit's lengths
// are 32-bit floats while the layer keeps 64-bit ones, so a value read back is the layer's value
// narrowed to 32 bits. Main queue only.
namespace pravix::layerstyle {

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

// Which of the storyboard keys a class accepts.
enum class Keys { all, withoutBorder };

// Sets one of "cornerRadius", "borderWidth", "borderColor", "shadowOffset", "shadowColor",
// "shadowOpacity", "shadowRadius" from a storyboard value (`withoutBorder` leaves out the two
// border keys). False for any other key or a value of the wrong kind.
bool setAttribute(CALayer& layer, const std::string& key, const platform::uikit::AttributeValue& value,
                  Keys keys = Keys::all);

}  // namespace pravix::layerstyle
