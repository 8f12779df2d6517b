#pragma once

#include <cstdint>
#include <string>

#include "Platform/QuartzCore/CGPath.h"
#include "Platform/QuartzCore/Color.h"
#include "Platform/QuartzCore/Geometry.h"

// Small value types and enumerations shared by the UI model.
namespace platform::uikit {

using quartzcore::CGFloat;
using quartzcore::CGPath;
using quartzcore::CGPoint;
using quartzcore::CGRect;
using quartzcore::CGSize;
using quartzcore::Color;

struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

// A position in a sectioned list: `item` is the row of a table or the item of a collection.
struct IndexPath {
    std::int64_t section = 0;
    std::int64_t item = 0;
    std::int64_t row() const { return item; }
    static IndexPath forRow(std::int64_t row, std::int64_t section) { return {section, row}; }
    static IndexPath forItem(std::int64_t item, std::int64_t section) { return {section, item}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum class UIUserInterfaceStyle { Unspecified, Light, Dark };

struct UITraitCollection {
    UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyle::Light;
    friend bool operator==(const UITraitCollection&, const UITraitCollection&) = default;
};

enum class UIModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
    Popover,
    Automatic,
};

enum class UIModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };

// The layout direction a view forces on its content.
enum class UISemanticContentAttribute { Unspecified, ForceLeftToRight, ForceRightToLeft };

// Which edges and sizes follow the superview's size; a bit set.
enum class UIViewAutoresizing : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};
constexpr UIViewAutoresizing operator|(UIViewAutoresizing a, UIViewAutoresizing b) {
    return static_cast<UIViewAutoresizing>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(UIViewAutoresizing set, UIViewAutoresizing flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Animation options; a bit set, the timing curve in bits 16-19 as on the platform.
enum class UIViewAnimationOptions : unsigned {
    None = 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    TransitionCrossDissolve = 5u << 20,
};
constexpr UIViewAnimationOptions operator|(UIViewAnimationOptions a, UIViewAnimationOptions b) {
    return static_cast<UIViewAnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(UIViewAnimationOptions set, UIViewAnimationOptions flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

// Control states; a bit set (Normal is the empty set).
enum class UIControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
constexpr UIControlState operator|(UIControlState a, UIControlState b) {
    return static_cast<UIControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Control events; one value each (a target registers per event).
enum class UIControlEvent {
    TouchDown,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    PrimaryActionTriggered,
    EditingChanged,
};

}  // namespace platform::uikit
