/*
 * Forwards each layer look property of the view to the layerstyle helpers on its layer. It adds
 * roundCorners, which rounds to half the width in a block queued on the main queue, so the width
 * is read after the attributes set in the same pass. The storyboard reaches all of them through
 * setInspectable.
 */
#include "Pravix/Views/StandardView.h"

#include <memory>

#include "Platform/Dispatch/MainQueue.h"
#include "Pravix/Views/LayerStyle.h"

namespace pravix {

using platform::uikit::AttributeValue;
using platform::uikit::CGSize;
using platform::uikit::Color;

float StandardView::cornerRadius() const { return layerstyle::cornerRadius(*layer()); }
void StandardView::setCornerRadius(float radius) { layerstyle::setCornerRadius(*layer(), radius); }
float StandardView::borderWidth() const { return layerstyle::borderWidth(*layer()); }
void StandardView::setBorderWidth(float width) { layerstyle::setBorderWidth(*layer(), width); }
Color StandardView::borderColor() const { return layerstyle::borderColor(*layer()); }
void StandardView::setBorderColor(std::optional<Color> color) { layerstyle::setBorderColor(*layer(), color); }
CGSize StandardView::shadowOffset() const { return layerstyle::shadowOffset(*layer()); }
void StandardView::setShadowOffset(CGSize offset) { layerstyle::setShadowOffset(*layer(), offset); }
Color StandardView::shadowColor() const { return layerstyle::shadowColor(*layer()); }
void StandardView::setShadowColor(std::optional<Color> color) { layerstyle::setShadowColor(*layer(), color); }
float StandardView::shadowOpacity() const { return layerstyle::shadowOpacity(*layer()); }
void StandardView::setShadowOpacity(float opacity) { layerstyle::setShadowOpacity(*layer(), opacity); }
float StandardView::shadowRadius() const { return layerstyle::shadowRadius(*layer()); }
void StandardView::setShadowRadius(float radius) { layerstyle::setShadowRadius(*layer(), radius); }

void StandardView::setRoundCorners(bool round) {
    roundCorners_ = round;
    // The radius in place now is kept so that a later call with false can put it back; with none
    // kept, the block falls back to 0.
    currentCornerRadius_ = layerstyle::cornerRadius(*layer());
    // The block keeps the view until it has run, as the queued step of a loading view must.
    auto self = std::static_pointer_cast<StandardView>(weak_from_this().lock());
    // A view not owned by a shared pointer can't be kept alive by the block, so nothing is queued,
    // though the flag stays stored.
    if (!self) return;
    platform::dispatch::MainQueue::shared().async([self, round] {
        if (round) {
            // Half the width at the time the block runs: a view 80 wide gets a radius of 40, a
            // circle when the view is square.
            self->layer()->setCornerRadius(self->frame().size.width / 2);
            self->layoutSubviews();
        } else {
            self->layer()->setCornerRadius(self->currentCornerRadius_.value_or(0));
        }
    });
}

bool StandardView::setInspectable(const std::string& key, const AttributeValue& value) {
    if (key == "roundCorners") {
        const auto flag = value.asBool();
        // roundCorners takes only a boolean and refuses any other value. Keys the layer helpers
        // don't take go on to the base view.
        if (!flag) return false;
        setRoundCorners(*flag);
        return true;
    }
    if (layerstyle::setAttribute(*layer(), key, value)) return true;
    return UIView::setInspectable(key, value);
}

}  // namespace pravix
