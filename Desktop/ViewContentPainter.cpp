/*
 * Paints the content of a UIKit-model view with cairo, in the view's bounds space. paint first
 * fills a selected table cell with grey, then runs the one routine that matches the view's class,
 * trying the classes in a fixed order. It then replays whatever the view recorded into a
 * CGContext. Text goes through TextPainter; images go through drawImage, which turns a content
 * mode into a placed, scaled rect and takes surfaces from context.images. The spinner sets the
 * context's wantsFrames flag while it animates.
 */
#include "Desktop/ViewContentPainter.h"

#include "Desktop/CairoDrawing.h"
#include "Desktop/TextPainter.h"
#include "Platform/QuartzCore/CGContext.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISwitch.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"

#include <algorithm>
#include <cmath>

namespace pravix::desktop {

namespace uikit = platform::uikit;
using uikit::CGRect;
using uikit::Color;

namespace {

constexpr double kPi = 3.14159265358979323846;

void paintLabel(PaintContext& context, const uikit::UILabel& label)
{
    const auto text = label.text();
    if (!text) {
        return;
    }
    // The aggregate fills font, colour, alignment, maxLines and centreVertically in that order, so
    // numberOfLines becomes the line limit (0 means as many as fit).
    TextStyle style{label.font(), label.textColor(), label.textAlignment(), label.numberOfLines(), true};
    style.rightToLeft = label.laysOutRightToLeft();
    TextPainter::draw(context.cr, *text, label.bounds(), style);
}

void paintButton(PaintContext& context, const uikit::UIButton& button)
{
    const CGRect bounds = button.bounds();
    const auto title = button.currentTitle();
    const auto image = button.currentImage();
    // Used only when no title colour is set for the current state: white for custom buttons,
    // system blue otherwise.
    const Color defaultColor =
        button.buttonType() == uikit::UIButtonType::Custom ? uikit::UIColor::white() : uikit::UIColor::systemBlue();
    Color color = button.titleColorForState(button.state()).value_or(defaultColor);
    // A disabled button with no disabled title colour of its own keeps the current colour at 35%
    // of its alpha, so an opaque colour ends at 0.35.
    if (!button.isEnabled() && !button.titleColorForState(uikit::UIControlState::Disabled)) {
        color = color.withAlpha(color.alpha * 0.35);
    }
    TextStyle style{button.titleFont(), color, uikit::NSTextAlignment::Left, 1, true};

    // Image then title, side by side and centred together, as a button lays out its content.
    uikit::CGSize imageSize;
    if (image) {
        imageSize = image->size();
        // Images are scaled down only, never up: a 40x40 image in a 30x60 button gets fit 0.75 and
        // becomes 30x30. Dividing by at least 1 avoids a division by zero for a zero-sized image.
        const double fit = std::min({1.0, bounds.width() / std::max(1.0, imageSize.width),
            bounds.height() / std::max(1.0, imageSize.height)});
        imageSize = {imageSize.width * fit, imageSize.height * fit};
    }
    uikit::CGSize titleSize;
    if (title && !title->empty()) {
        // Measured unwrapped, then narrowed to the width the image leaves free.
        titleSize = TextPainter::measure(*title, style, 0);
        titleSize.width = std::min(titleSize.width, std::max(0.0, bounds.width() - imageSize.width));
    }
    // Image and title are centred as one block: with a 100-wide button, a 20-wide image and a
    // 40-wide title, the block starts at minX + 20.
    double x = bounds.minX() + (bounds.width() - imageSize.width - titleSize.width) / 2;
    if (image) {
        const CGRect box{x, bounds.minY() + (bounds.height() - imageSize.height) / 2, imageSize.width, imageSize.height};
        ViewContentPainter::drawImage(context, *image, box, uikit::UIViewContentMode::ScaleToFill);
        x += imageSize.width;
    }
    if (titleSize.width > 0) {
        // The rect is one point wider than the measured width because draw wraps and ellipsizes at
        // the rect's width.
        TextPainter::draw(context.cr, *title, CGRect{x, bounds.minY(), titleSize.width + 1, bounds.height()}, style);
    }
    if (button.isHighlighted()) {
        // Pressed: the platform dims the content; a light veil over the button does the same.
        cairodraw::roundedRect(context.cr, bounds, button.layer()->cornerRadius());
        cairo_set_source_rgba(context.cr, 1, 1, 1, 0.35);
        cairo_fill(context.cr);
    }
}

void paintImageView(PaintContext& context, const uikit::UIImageView& imageView)
{
    if (const auto& image = imageView.displayedImage()) {
        ViewContentPainter::drawImage(context, *image, imageView.bounds(), imageView.contentMode());
    }
}

void paintSwitch(PaintContext& context, const uikit::UISwitch& toggle)
{
    cairo_t* cr = context.cr;
    const CGRect bounds = toggle.bounds();
    // The track is at most 51x31 and sits at the top-left of the bounds, not centred in them.
    const CGRect track{bounds.minX(), bounds.minY(), std::min(bounds.width(), 51.0), std::min(bounds.height(), 31.0)};
    const double radius = track.height() / 2;
    cairodraw::roundedRect(cr, track, radius);
    if (toggle.isOn()) {
        cairodraw::setColor(cr, toggle.onTintColor().value_or(Color{52.0 / 255, 199.0 / 255, 89.0 / 255, 1}));
        cairo_fill(cr);
    } else {
        cairodraw::setColor(cr, toggle.tintColor().value_or(Color{0.91, 0.91, 0.92, 1}));
        cairo_fill(cr);
    }
    // The thumb is a circle inset 2 on each side: a 31-high track gives a 27-wide thumb at minX +
    // 2 when off, or at minX + 22 (51 - 2 - 27) when on.
    const double thumbSide = track.height() - 4;
    const double thumbX = toggle.isOn() ? track.maxX() - 2 - thumbSide : track.minX() + 2;
    const CGRect thumb{thumbX, track.minY() + 2, thumbSide, thumbSide};
    cairodraw::softShadow(cr, uikit::CGPath::ellipse(thumb.offsetBy(0, 1)), Color{0, 0, 0, 0.15}, 2);
    // The path is cleared so that only the thumb's ellipse is filled below.
    cairo_new_path(cr);
    cairodraw::appendPath(cr, uikit::CGPath::ellipse(thumb));
    if (const auto& pattern = toggle.thumbTintPattern()) {
        cairo_surface_t* surface = context.images->surface(*pattern);
        cairo_pattern_t* fill = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(fill, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t matrix;
        // The pattern matrix maps user space onto the pattern: the thumb's top-left corner becomes
        // the pattern's origin, and a pattern with scale 2 puts two of its pixels into each point.
        // The tiles repeat from there.
        cairo_matrix_init_scale(&matrix, pattern->scale(), pattern->scale());
        cairo_matrix_translate(&matrix, -thumb.minX(), -thumb.minY());
        cairo_pattern_set_matrix(fill, &matrix);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    } else {
        cairodraw::setColor(cr, toggle.thumbTintColor().value_or(uikit::UIColor::white()));
        cairo_fill(cr);
    }
    // A disabled switch gets a half-white veil over the track shape, on top of the thumb.
    if (!toggle.isEnabled()) {
        cairodraw::roundedRect(cr, track, radius);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_fill(cr);
    }
}

void paintSpinner(PaintContext& context, const uikit::UIActivityIndicatorView& spinner)
{
    if (!spinner.isAnimating() && spinner.hidesWhenStopped()) {
        return;
    }
    cairo_t* cr = context.cr;
    const CGRect bounds = spinner.bounds();
    // The spoke length is 18 for the large style and 10 otherwise; the spokes start at 45% of it.
    const double outer = spinner.style() == uikit::UIActivityIndicatorView::Style::Large ? 18 : 10;
    const double inner = outer * 0.45;
    constexpr int spokes = 8;
    // Eight spokes, the brightest one turning a step eight times a second while animating.
    const int lead = spinner.isAnimating() ? static_cast<int>(std::floor(context.time * 8)) % spokes : 0;
    if (spinner.isAnimating()) {
        context.wantsFrames = true;
    }
    cairo_save(cr);
    cairo_translate(cr, bounds.midX(), bounds.midY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, outer * 0.22);
    for (int i = 0; i < spokes; ++i) {
        // Spoke 0 points straight up, and the rest follow clockwise at 45-degree steps.
        const double angle = 2 * kPi * i / spokes - kPi / 2;
        const int age = (lead - i + spokes) % spokes;
        cairodraw::setColor(cr, spinner.color(), 1.0 - 0.8 * age / spokes);
        cairo_move_to(cr, std::cos(angle) * inner, std::sin(angle) * inner);
        cairo_line_to(cr, std::cos(angle) * outer, std::sin(angle) * outer);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paintTextField(PaintContext& context, const uikit::UITextField& field)
{
    // A field with no font of its own uses the 17-point system font, for its text and its
    // placeholder alike.
    const uikit::UIFont font = field.font().value_or(uikit::UIFont::systemFont(17));
    // The placeholder is drawn only while the text is empty.
    if (!field.text().empty()) {
        TextStyle style{font, field.textColor(), uikit::NSTextAlignment::Left, 1, true};
        TextPainter::draw(context.cr, field.text(), field.bounds(), style);
    } else if (const auto& placeholder = field.attributedPlaceholder()) {
        TextStyle style{placeholder->font.value_or(font),
            placeholder->foregroundColor.value_or(Color{0.24, 0.24, 0.26, 0.3}), uikit::NSTextAlignment::Left, 1, true};
        TextPainter::draw(context.cr, placeholder->string, field.bounds(), style);
    }
}

void paintTextView(PaintContext& context, const uikit::UITextView& textView)
{
    const auto inset = textView.textContainerInset();
    const double padding = textView.lineFragmentPadding();
    const CGRect content = textView.bounds();
    // The text scrolls with the bounds origin; it is set against the top of the content.
    const CGRect area{inset.left + padding, inset.top, content.width() - inset.left - inset.right - 2 * padding,
        std::max(content.height(), textView.contentSize().height) + content.minY()};
    // maxLines 0 with no vertical centring: the text wraps freely from the top and is cut only at
    // the area's height.
    TextStyle style{textView.font(), textView.textColor(), uikit::NSTextAlignment::Left, 0, false};
    TextPainter::draw(context.cr, textView.text(), area, style);
}

void replayDrawing(PaintContext& context, uikit::UIView& view)
{
    // The view draws into a recording context; each recorded fill or stroke is then replayed onto
    // cairo in the recorded order.
    platform::quartzcore::CGContext recording;
    view.drawInContext(recording);
    cairo_t* cr = context.cr;
    for (const auto& operation : recording.operations()) {
        // Each operation starts on a fresh path, so it never takes up the previous one.
        cairo_new_path(cr);
        cairodraw::appendPath(cr, operation.path);
        cairodraw::setColor(cr, operation.color);
        if (operation.kind == platform::quartzcore::CGDrawOperation::Kind::Fill) {
            cairo_fill(cr);
            continue;
        }
        cairo_set_line_width(cr, operation.lineWidth);
        cairodraw::setDash(cr, operation.dashLengths, operation.dashPhase);
        switch (operation.lineCap) {
        case platform::quartzcore::CGLineCap::Butt:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            break;
        case platform::quartzcore::CGLineCap::Round:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            break;
        case platform::quartzcore::CGLineCap::Square:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            break;
        }
        cairo_stroke(cr);
        // The dash is reset so that a dashed stroke does not carry over into the next operation or
        // into later painting.
        cairodraw::setDash(cr, {}, 0);
    }
}

}  // namespace

void ViewContentPainter::paint(PaintContext& context, uikit::UIView& view)
{
    // The selection fill comes first, so the cell's content is painted over it.
    if (const auto* cell = dynamic_cast<const uikit::UITableViewCell*>(&view); cell != nullptr && cell->isSelected()) {
        cairo_rectangle(context.cr, view.bounds().minX(), view.bounds().minY(), view.bounds().width(),
            view.bounds().height());
        cairo_set_source_rgba(context.cr, 0.82, 0.82, 0.84, 1);
        cairo_fill(context.cr);
    }
    // Only the first class that matches, in this order, gets its own painting.
    if (const auto* label = dynamic_cast<const uikit::UILabel*>(&view)) {
        paintLabel(context, *label);
    } else if (const auto* button = dynamic_cast<const uikit::UIButton*>(&view)) {
        paintButton(context, *button);
    } else if (const auto* imageView = dynamic_cast<const uikit::UIImageView*>(&view)) {
        paintImageView(context, *imageView);
    } else if (const auto* toggle = dynamic_cast<const uikit::UISwitch*>(&view)) {
        paintSwitch(context, *toggle);
    } else if (const auto* spinner = dynamic_cast<const uikit::UIActivityIndicatorView*>(&view)) {
        paintSpinner(context, *spinner);
    } else if (const auto* field = dynamic_cast<const uikit::UITextField*>(&view)) {
        paintTextField(context, *field);
    } else if (const auto* textView = dynamic_cast<const uikit::UITextView*>(&view)) {
        paintTextView(context, *textView);
    }
    // Every view's recorded drawing is replayed, after any class-specific content.
    replayDrawing(context, view);
}

void ViewContentPainter::drawImage(PaintContext& context, const uikit::UIImage& image, const CGRect& box,
    uikit::UIViewContentMode mode)
{
    const uikit::CGSize natural = image.size();
    // A zero-sized image or box draws nothing; this also keeps the scale divisions below finite.
    if (natural.width <= 0 || natural.height <= 0 || box.width() <= 0 || box.height() <= 0) {
        return;
    }
    using Mode = uikit::UIViewContentMode;
    double width = natural.width;
    double height = natural.height;
    // Only the scaling modes change the size; every other mode keeps the image's natural size.
    switch (mode) {
    case Mode::ScaleToFill:
    case Mode::Redraw:
        width = box.width();
        height = box.height();
        break;
    case Mode::ScaleAspectFit:
    case Mode::ScaleAspectFill: {
        const double sx = box.width() / natural.width;
        const double sy = box.height() / natural.height;
        // Placing 200x100 into 100x100 gives sx 0.5 and sy 1. Fit takes 0.5 and draws 100x50; fill
        // takes 1 and draws 200x100, which is then clipped to the box.
        const double scale = mode == Mode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        width = natural.width * scale;
        height = natural.height * scale;
        break;
    }
    default:
        break;
    }
    // Images are centred by default; the Top, Bottom, Left and Right modes then move them to the
    // matching edges.
    double x = box.minX() + (box.width() - width) / 2;
    double y = box.minY() + (box.height() - height) / 2;
    switch (mode) {
    case Mode::Top:
    case Mode::TopLeft:
    case Mode::TopRight:
        y = box.minY();
        break;
    case Mode::Bottom:
    case Mode::BottomLeft:
    case Mode::BottomRight:
        y = box.maxY() - height;
        break;
    default:
        break;
    }
    if (mode == Mode::Left || mode == Mode::TopLeft || mode == Mode::BottomLeft) {
        x = box.minX();
    } else if (mode == Mode::Right || mode == Mode::TopRight || mode == Mode::BottomRight) {
        x = box.maxX() - width;
    }

    cairo_surface_t* surface = context.images->surface(image);
    cairo_t* cr = context.cr;
    cairo_save(cr);
    // Only ScaleAspectFill is clipped to the box; modes that keep a natural size larger than the
    // box draw past it.
    if (mode == Mode::ScaleAspectFill) {
        cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
        cairo_clip(cr);
    }
    cairo_translate(cr, x, y);
    // The surface's pixels are scaled onto the placed size: a 100-pixel-wide surface drawn 50
    // points wide gets an x scale of 0.5.
    cairo_scale(cr, width / image.pixelWidth(), height / image.pixelHeight());
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace pravix::desktop
