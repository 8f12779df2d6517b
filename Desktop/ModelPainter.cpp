/*
 * Walks a model window's layer tree back to front, either to list where its web views sit or to
 * paint one slice of the drawing between them. Both uses share walk(), which carries a Pass.
 * Collecting passes have no cairo context and record placements. Painting passes count the web
 * views passed in current, draw only while that count equals the requested slice, and stop once it
 * is exceeded. A map from layers to views is rebuilt for each pass, and the fade animator, when
 * set, overrides a view's opacity, frame and corner radius. A frame is beginFrame, one paintSlice
 * per slice, then endFrame, which sweeps the image cache.
 */
#include "Desktop/ModelPainter.h"

#include "Desktop/ChromePainter.h"
#include "Desktop/FadeAnimator.h"
#include "Desktop/LayerPainter.h"
#include "Desktop/ViewContentPainter.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/WebKit/WKWebView.h"

#include <algorithm>

namespace pravix::desktop {

namespace uikit = platform::uikit;
namespace qc = platform::quartzcore;
using uikit::CGPoint;
using uikit::CGRect;

namespace {

// Layers at or below this opacity are skipped together with their whole subtree in both kinds of
// pass, so webViews() and paintSlice() agree.
constexpr double kInvisible = 0.001;

CGRect intersection(const CGRect& a, const CGRect& b)
{
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // Disjoint rectangles give an empty rect rather than a negative size: (0,0,10,10) and
    // (20,0,10,10) give (20,0,0,0).
    if (x1 <= x0 || y1 <= y0) {
        return CGRect{x0, y0, 0, 0};
    }
    return CGRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// One walk over the layer tree: collecting web views (no cairo), or painting one slice.
struct ModelPainter::Pass {
    ViewMap views;
    const qc::CALayer* windowLayer = nullptr;
    cairo_t* cr = nullptr;                               // painting when set
    std::vector<WebViewPlacement>* placements = nullptr;  // collecting when set
    PaintContext* context = nullptr;
    std::size_t target = 0;
    std::size_t current = 0;
    CGPoint offset;  // window position of the current bounds space's origin
    CGRect clip;     // window coordinates
    double opacity = 1;

    // A painting pass still walks the layers of earlier slices to keep offset, clip and current
    // right, but draws only once current reaches target.
    bool painting() const { return cr != nullptr && current == target; }
    // Once past the target, every remaining layer lies above the next web view, so walk() returns
    // at once.
    bool pastTarget() const { return cr != nullptr && current > target; }
};

ModelPainter::ModelPainter(const FadeAnimator* fades) : fades_(fades) {}

ModelPainter::ViewMap ModelPainter::viewsByLayer(uikit::UIView& root)
{
    ViewMap map;
    // Depth-first with an explicit stack; layers without a view are absent from the map.
    std::vector<uikit::UIView*> stack{&root};
    while (!stack.empty()) {
        uikit::UIView* view = stack.back();
        stack.pop_back();
        map[view->layer().get()] = view;
        for (const auto& subview : view->subviews()) {
            stack.push_back(subview.get());
        }
    }
    return map;
}

double ModelPainter::displayedOpacity(const qc::CALayer& layer, const uikit::UIView* view) const
{
    if (view != nullptr && fades_ != nullptr) {
        if (auto alpha = fades_->displayedAlpha(*view)) {
            return *alpha;
        }
    }
    return layer.opacity();
}

std::vector<WebViewPlacement> ModelPainter::webViews(uikit::UIWindow& window) const
{
    std::vector<WebViewPlacement> placements;
    Pass pass;
    pass.views = viewsByLayer(window);
    pass.windowLayer = window.layer().get();
    pass.placements = &placements;
    // The clip starts as the window bounds and narrows through masks and masksToBounds ancestors,
    // giving each placement its visible part.
    pass.clip = window.bounds();
    walk(pass, *window.layer(), false);
    return placements;
}

void ModelPainter::beginFrame(double time)
{
    time_ = time;
    hotSpots_.clear();
    wantsFrames_ = false;
}

void ModelPainter::paintSlice(cairo_t* cr, uikit::UIWindow& window, std::size_t slice)
{
    PaintContext context;
    context.cr = cr;
    context.images = &images_;
    context.time = time_;
    context.hotSpots = &hotSpots_;

    Pass pass;
    pass.views = viewsByLayer(window);
    pass.windowLayer = window.layer().get();
    pass.cr = cr;
    pass.context = &context;
    pass.target = slice;
    pass.clip = window.bounds();

    cairo_save(cr);
    // Only slice 0 gets the white backdrop; later slices are stacked above web views and must stay
    // transparent wherever nothing is drawn.
    if (slice == 0) {
        // Behind everything, as the desktop shows an empty window.
        const CGRect area = window.bounds();
        cairo_rectangle(cr, 0, 0, area.width(), area.height());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    walk(pass, *window.layer(), false);
    cairo_restore(cr);
    // Accumulates over all slices of a frame and is reset only by beginFrame.
    wantsFrames_ = wantsFrames_ || context.wantsFrames;
}

void ModelPainter::endFrame()
{
    images_.sweep();
}

void ModelPainter::walk(Pass& pass, const qc::CALayer& layer, bool isWindowChild) const
{
    if (layer.isHidden() || pass.pastTarget()) {
        return;
    }
    const auto found = pass.views.find(&layer);
    uikit::UIView* view = found != pass.views.end() ? found->second : nullptr;
    const double opacity = displayedOpacity(layer, view);
    if (opacity <= kInvisible) {
        return;
    }
    // The window sits at the origin whatever its frame says: it is the whole drawing area.
    CGRect frame = &layer == pass.windowLayer ? CGRect{{0, 0}, layer.bounds().size} : layer.frame();
    LayerOutline outline = LayerOutline::of(layer);
    // An animated geometry replaces the frame and the outline's size but keeps the layer's bounds
    // origin, so sublayers stay in the same bounds space.
    if (const auto moving = view != nullptr && fades_ != nullptr ? fades_->displayedGeometry(*view) : std::nullopt) {
        frame = moving->frame;
        outline = LayerOutline{CGRect{layer.bounds().origin, moving->frame.size}, moving->cornerRadius};
    }
    // A right-to-left view shows its subviews mirrored (the model's hit test agrees).
    if (&layer != pass.windowLayer && view != nullptr) {
        if (const auto parent = view->superview()) {
            frame = parent->placedSubviewFrame(frame);
        }
    }
    const CGRect bounds = outline.bounds;
    const CGRect frameInWindow = frame.offsetBy(pass.offset.x, pass.offset.y);

    // A web view is never painted and its sublayers are not walked; it only advances current, so
    // the layers after it belong to the next slice. With two web views, slice 1 paints what lies
    // between them.
    if (auto* webView = dynamic_cast<platform::webkit::WKWebView*>(view)) {
        if (pass.placements != nullptr) {
            pass.placements->push_back(WebViewPlacement{
                std::static_pointer_cast<platform::webkit::WKWebView>(webView->shared_from_this()), frameInWindow,
                intersection(frameInWindow, pass.clip), pass.opacity * opacity});
        }
        ++pass.current;  // the page's own widget shows it; what follows is above it
        return;
    }

    cairo_t* cr = pass.cr;
    const std::shared_ptr<uikit::UIViewController> controller = view != nullptr ? view->owningViewController() : nullptr;
    // Sheet dimming is drawn before each direct child of the window layer, so it lies under that
    // child, using the current origin.
    if (isWindowChild && view != nullptr && pass.painting()) {
        pass.context->origin = pass.offset;
        ChromePainter::paintSheetDimming(*pass.context, *pass.views.at(pass.windowLayer), *view);
    }

    const CGPoint savedOffset = pass.offset;
    const CGRect savedClip = pass.clip;
    const double savedOpacity = pass.opacity;
    // Sublayers are placed against the bounds origin: a layer whose frame in the window starts at
    // (10, 20), with bounds origin (0, 5), puts its sublayers' origin at (10, 15).
    pass.offset = CGPoint{frameInWindow.minX() - bounds.minX(), frameInWindow.minY() - bounds.minY()};
    pass.opacity *= opacity;

    // A translucent layer is drawn into a group and composited once with its opacity, so
    // overlapping sublayers do not show through each other.
    const bool group = cr != nullptr && opacity < 1;
    if (cr != nullptr) {
        cairo_save(cr);
        cairo_translate(cr, frame.minX() - bounds.minX(), frame.minY() - bounds.minY());
        if (group) {
            cairo_push_group(cr);
        }
        if (pass.painting()) {
            LayerPainter::paintShadow(cr, layer, outline);
        }
    }
    const bool masked = cr != nullptr && LayerPainter::beginMask(cr, layer);
    // The clip narrows by the mask's frame in collecting passes too, so a web view under a masked
    // layer reports only the part the mask can show.
    if (layer.mask()) {
        pass.clip = intersection(pass.clip, layer.mask()->frame().offsetBy(pass.offset.x, pass.offset.y));
    }
    if (pass.painting()) {
        pass.context->origin = pass.offset;
        LayerPainter::paintBackground(cr, layer, outline);
        LayerPainter::paintContent(cr, layer);
        if (view != nullptr) {
            ViewContentPainter::paint(*pass.context, *view);
            ChromePainter::paintUnderContent(*pass.context, *view, controller);
        }
    }
    if (layer.masksToBounds()) {
        if (cr != nullptr) {
            cairo_save(cr);
            LayerPainter::clipToBounds(cr, layer, outline);
        }
        pass.clip = intersection(pass.clip, bounds.offsetBy(pass.offset.x, pass.offset.y));
    }
    // When ChromePainter::replacesContent answers true, the sublayers, and any web views among
    // them, are skipped in both kinds of pass.
    if (!ChromePainter::replacesContent(controller)) {
        for (const auto& sublayer : layer.sublayers()) {
            walk(pass, *sublayer, &layer == pass.windowLayer);
        }
    }
    // The clip ends here, so the chrome drawn over the content and the border are not cut by the
    // rounded bounds.
    if (layer.masksToBounds() && cr != nullptr) {
        cairo_restore(cr);
    }
    if (pass.painting()) {
        pass.context->origin = pass.offset;
        if (view != nullptr) {
            ChromePainter::paintOverContent(*pass.context, *view, controller);
        }
        LayerPainter::paintBorder(cr, layer, outline);
    }
    if (masked) {
        LayerPainter::endMask(cr, layer);
    }
    if (cr != nullptr) {
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
    }
    // Restoring offset, clip and opacity lets the next sibling start from the parent's values;
    // current is not restored, because web views already passed stay passed.
    pass.offset = savedOffset;
    pass.clip = savedClip;
    pass.opacity = savedOpacity;
}

}  // namespace pravix::desktop
