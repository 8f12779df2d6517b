#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

// The layer style keys of the radio button besides its own 64-bit "borderWidth".
inline constexpr LayerStyleKeys radioButtonLayerStyleKeys =
    LayerStyleKeys::cornerRadius | LayerStyleKeys::roundCorners | shadowLayerStyleKeys;

// A ring (the layer's border) with an inner dot, the knob, that grows to fill the ring when the
// button is selected and shrinks to nothing when it is not. Ring and dot take `themeColor` when
// selected and `disabledColor` when not. Every change of `status` shows itself through a knob
// animation queued on the main queue, so the new state appears after the current turn of the
// main loop. Main queue only.
class RadioButton : public LayerStyled<platform::uikit::UIButton, radioButtonLayerStyleKeys> {
public:
    RadioButton();
    explicit RadioButton(const platform::uikit::CGRect& frame);

    // The inner dot; it joins the button at the first layout pass.
    const std::shared_ptr<platform::uikit::UIView>& knob() const { return knob_; }

    bool status() const { return status_; }
    // Stores the value, then queues the knob animation for it (also when it did not change).
    void setStatus(bool status);
    platform::uikit::Color themeColor() const { return themeColor_; }
    // Stores the colour and restyles at once, without animation.
    void setThemeColor(platform::uikit::Color color);
    platform::uikit::Color disabledColor() const { return disabledColor_; }
    void setDisabledColor(platform::uikit::Color color);

    // Knob and ring take the colour of the current status.
    void restyle();
    // The knob's colour at once, then a 0.2 s ease-in animation of layoutKnob(status).
    void animateKnob(bool status);
    // Ring colour, knob frame (inset by twice the border width, from the button's width alone)
    // and knob corner radius for `status`.
    void layoutKnob(bool status);

    // The border width is a 64-bit length here, passed to the layer unchanged.
    double borderWidth() const;
    void setBorderWidth(double width);

    // Not used by the app; kept for the storyboard's cells.
    std::optional<platform::uikit::IndexPath> indexPath;

    // Every touch flips the status, also from selected to not selected; the button's own
    // tracking never sees it.
    void touchesBegan(const std::vector<platform::uikit::UITouch>& touches,
                      const platform::uikit::UIEvent& event) override;
    // Shows the current status without animation and keeps the knob in front.
    void layoutSubviews() override;

    // Keys: "status", "cornerRadius", "borderWidth", "themeColor", "disabledColor",
    // "roundCorners", "shadowOffset", "shadowColor", "shadowOpacity", "shadowRadius", and the
    // button's.
    bool setInspectable(const std::string& key, const platform::uikit::AttributeValue& value) override;

private:
    platform::uikit::Color colorFor(bool status) const { return status ? themeColor_ : disabledColor_; }
    void placeKnob(bool status);

    std::shared_ptr<platform::uikit::UIView> knob_ = std::make_shared<platform::uikit::UIView>();
    bool status_ = false;
    platform::uikit::Color themeColor_ = platform::uikit::UIColor::systemRed();
    platform::uikit::Color disabledColor_ = platform::uikit::UIColor::systemGray();
};

}  // namespace pravix
