#pragma once

#include <optional>
#include <string>

#include "Platform/UIKit/AttributeValue.h"
#include "Platform/UIKit/UIFont.h"

namespace platform::uikit {

namespace detail {
inline UIFont withPointSize(UIFont font, CGFloat size) {
    font.pointSize = size;
    return font;
}
// A view without a font of its own gets the system font of that size.
inline UIFont withPointSize(const std::optional<UIFont>& font, CGFloat size) {
    return withPointSize(font.value_or(UIFont::systemFont(size)), size);
}
}  // namespace detail

// The storyboard keys that every view showing text reads alike: "text" (a string), "textColor" (a
// colour) and "fontSize" (the size of the view's font, the rest of it kept). Empty for any other
// key; else whether the value was taken.
template <class TextView>
std::optional<bool> setTextInspectable(TextView& view, const std::string& key, const AttributeValue& value) {
    if (key == "text") {
        if (auto text = value.asString()) return view.setText(*text), true;
        return false;
    }
    if (key == "textColor") {
        if (auto color = value.asColor()) return view.setTextColor(*color), true;
        return false;
    }
    if (key == "fontSize") {
        if (auto size = value.asDouble()) return view.setFont(detail::withPointSize(view.font(), *size)), true;
        return false;
    }
    return std::nullopt;
}

}  // namespace platform::uikit
