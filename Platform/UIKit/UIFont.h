#pragma once

#include <string>

#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

// A font by family and size; the renderer picks the face (pango on the desktop).
struct UIFont {
    std::string familyName = "System";
    CGFloat pointSize = 17;
    bool bold = false;

    static UIFont systemFont(CGFloat size) { return {"System", size, false}; }
    static UIFont boldSystemFont(CGFloat size) { return {"System", size, true}; }
    // Height of one line of text in this font (the model's text metrics, see UILabel).
    CGFloat lineHeight() const { return pointSize * 1.2; }

    friend bool operator==(const UIFont&, const UIFont&) = default;
};

}  // namespace platform::uikit
