#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/QuartzCore/CGPath.h"
#include "Platform/QuartzCore/Color.h"
#include "Platform/QuartzCore/Geometry.h"

namespace platform::quartzcore {

// A retained layer: geometry, look and a tree of sublayers. Nothing is drawn here; the desktop
// host reads these values and paints them. The anchor point is always the centre, so `position`
// is the centre of `frame` in the superlayer's coordinates.
// Layers are always held by std::shared_ptr (make them with std::make_shared); a sublayer knows
// its superlayer weakly. Main queue only.
class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    CALayer() = default;
    virtual ~CALayer();
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    // Geometry.
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& bounds);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);

    // Look.
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color);

    // Shadow; the defaults are the platform's: opaque black, opacity 0, offset (0, -3), radius 3.
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius);
    const std::optional<CGPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<CGPath> path);

    // Only the alpha of the mask's pixels counts; the mask's frame is in this layer's coordinates.
    std::shared_ptr<CALayer> mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> mask);

    // Tree. Adding a layer that already has a superlayer moves it (to the top when appended).
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer& sibling);
    void removeFromSuperlayer();

    std::string name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Change hook for a renderer: set whenever a property of this layer changes, cleared by
    // whoever painted it.
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay();
    void clearNeedsDisplay() { needsDisplay_ = false; }

    // Called (main queue) after any layer's property changed; the desktop host uses it to queue
    // a repaint. One observer per process; pass nullptr to remove it.
    static void setChangeObserver(std::function<void(CALayer&)> observer);

protected:
    // Every setter ends here.
    void changed();

private:
    void detachFromSuperlayer();

    CGRect bounds_;
    CGPoint position_;
    std::optional<Color> backgroundColor_;
    float opacity_ = 1;
    bool hidden_ = false;
    CGFloat cornerRadius_ = 0;
    bool masksToBounds_ = false;
    CGFloat borderWidth_ = 0;
    std::optional<Color> borderColor_ = Color{0, 0, 0, 1};
    std::optional<Color> shadowColor_ = Color{0, 0, 0, 1};
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    std::optional<CGPath> shadowPath_;
    std::shared_ptr<CALayer> mask_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::weak_ptr<CALayer> superlayer_;
    std::string name_;
    bool needsDisplay_ = true;
};

}  // namespace platform::quartzcore
