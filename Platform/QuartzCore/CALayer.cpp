/*
 * Implements the layer tree and its properties. Every setter and tree change goes through
 * changed(), which sets needsDisplay_, bumps the process-wide count read by layerChangeCount and
 * calls the one static observer. Parents own sublayers through shared_ptr while children point
 * back weakly; insertSublayer, insertSublayerBelow and removeFromSuperlayer detach first and hold
 * an extra reference while doing so.
 */
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/LayerChanges.h"

#include <algorithm>

namespace platform::quartzcore {

namespace {
std::function<void(CALayer&)>& changeObserver() {
    static std::function<void(CALayer&)> observer;
    return observer;
}
// Main queue only, as the layers themselves.
std::uint64_t changes = 0;
}  // namespace

CALayer::~CALayer() {
    // Sublayers outlive us only when someone else holds them; they must not point back here.
    for (const auto& layer : sublayers_) layer->superlayer_.reset();
}

void CALayer::setChangeObserver(std::function<void(CALayer&)> observer) { changeObserver() = std::move(observer); }

std::uint64_t layerChangeCount() { return changes; }

void CALayer::changed() {
    needsDisplay_ = true;
    ++changes;
    if (const auto& observer = changeObserver()) observer(*this);
}

void CALayer::setNeedsDisplay() { changed(); }

// Position is the centre: position (50, 40) with 20 by 10 bounds gives the frame (40, 35, 20, 10).
CGRect CALayer::frame() const {
    return {position_.x - bounds_.size.width / 2, position_.y - bounds_.size.height / 2, bounds_.size.width,
            bounds_.size.height};
}

void CALayer::setFrame(const CGRect& frame) {
    // Only the size goes into bounds; the bounds origin is left as it was.
    bounds_.size = frame.size;
    position_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    changed();
}

void CALayer::setBounds(const CGRect& bounds) {
    bounds_ = bounds;
    changed();
}

void CALayer::setPosition(CGPoint position) {
    position_ = position;
    changed();
}

void CALayer::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    changed();
}

void CALayer::setOpacity(float opacity) {
    // Values out of range are clamped: 1.5 becomes 1 and -0.2 becomes 0; the shadow opacity is
    // stored as given.
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    changed();
}

void CALayer::setHidden(bool hidden) {
    hidden_ = hidden;
    changed();
}

void CALayer::setCornerRadius(CGFloat radius) {
    cornerRadius_ = radius;
    changed();
}

void CALayer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    changed();
}

void CALayer::setBorderWidth(CGFloat width) {
    borderWidth_ = width;
    changed();
}

void CALayer::setBorderColor(std::optional<Color> color) {
    borderColor_ = color;
    changed();
}

void CALayer::setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    changed();
}

void CALayer::setShadowOpacity(float opacity) {
    shadowOpacity_ = opacity;
    changed();
}

void CALayer::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    changed();
}

void CALayer::setShadowRadius(CGFloat radius) {
    shadowRadius_ = radius;
    changed();
}

void CALayer::setShadowPath(std::optional<CGPath> path) {
    shadowPath_ = std::move(path);
    changed();
}

void CALayer::setMask(std::shared_ptr<CALayer> mask) {
    // A mask is not part of the tree.
    if (mask) mask->removeFromSuperlayer();
    mask_ = std::move(mask);
    changed();
}

void CALayer::detachFromSuperlayer() {
    if (auto parent = superlayer_.lock()) {
        auto& siblings = parent->sublayers_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [this](const std::shared_ptr<CALayer>& l) { return l.get() == this; }),
                       siblings.end());
        // Removing a child counts as a change of the parent, which is marked for display too.
        parent->changed();
    }
    superlayer_.reset();
}

// An index past the end is clamped to the end, so size() + 1 appends.
void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, sublayers_.size() + 1); }

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    const auto keep = layer;  // the old superlayer may hold the only other reference
    keep->detachFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    // weak_from_this gives an empty pointer unless this layer is itself held by a shared_ptr.
    keep->superlayer_ = weak_from_this();
    changed();
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer& sibling) {
    if (!layer || layer.get() == this) return;
    const auto keep = layer;
    // The layer leaves its old place before the sibling is searched, so the index is right even
    // within this same list; a sibling not found gives the end index, which appends.
    keep->detachFromSuperlayer();
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const std::shared_ptr<CALayer>& l) { return l.get() == &sibling; });
    const auto index = static_cast<std::size_t>(it - sublayers_.begin());
    insertSublayer(keep, index);
}

void CALayer::removeFromSuperlayer() {
    // Keeps this layer alive while the parent erases what may be its last reference.
    const auto keep = shared_from_this();
    detachFromSuperlayer();
}

}  // namespace platform::quartzcore
