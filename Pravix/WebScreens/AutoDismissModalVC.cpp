/*
 * Builds a toast screen. The constructor styles an icon and a label, and viewDidLoad sizes a black
 * box from the label's text and centres it over a translucent, screen-sized layer. placeContent
 * lays out the icon and text inside the box on each layout. Once the screen has appeared it fades
 * out over one second and dismisses itself, unless duration is 0. promptCopiedToast fills in the
 * toast the app uses.
 */
#include "Pravix/WebScreens/AutoDismissModalVC.h"

#include <cstdint>
#include <limits>

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

namespace pravix {

namespace uikit = platform::uikit;

namespace {

constexpr double kBoxWidth = 200;
constexpr double kIconSide = 46;
constexpr double kIconTop = 30;
constexpr double kLabelWidth = 180;
constexpr double kLabelBottom = 30;

// Characters as the user sees them: code points, except those that only modify the one before
// (combining marks, variation selectors, skin tones) or join it to the next (a zero-width joiner
// and the code point it joins).
std::size_t visibleCharacterCount(const std::string& text) {
    std::size_t count = 0;
    bool joinNext = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of a UTF-8 sequence and is masked free of its marker
        // bits; a sequence cut short by the end of the text uses only the bytes that are there.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        const bool modifier = (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
                              (code >= 0x20D0 && code <= 0x20FF) || (code >= 0xFE00 && code <= 0xFE0F) ||
                              (code >= 0x1F3FB && code <= 0x1F3FF) || (code >= 0xE0100 && code <= 0xE01EF);
        // A zero-width joiner is not counted, and the code point after it isn't either: "a",
        // joiner, "b" counts 1, as does "e" followed by a combining acute accent.
        if (code == 0x200D) {
            joinNext = true;
            continue;
        }
        if (!modifier && !joinNext) {
            ++count;
        }
        // Cleared after every code point that is not a joiner, so a joiner affects only the one
        // that follows it.
        joinNext = false;
    }
    return count;
}

}  // namespace

AutoDismissModalVC::AutoDismissModalVC()
    : imageView(std::make_shared<uikit::UIImageView>(std::nullopt)),
      label(std::make_shared<uikit::UILabel>()),
      modalView(std::make_shared<uikit::UIView>()) {
    // A provisional frame; placeContent gives the icon its 46-point square.
    imageView->setFrame({{0, 0}, {24, 24}});
    imageView->setContentMode(uikit::UIViewContentMode::ScaleAspectFit);
    label->setTextAlignment(uikit::NSTextAlignment::Center);
    label->setTextColor(uikit::UIColor::white());
    label->setFont(uikit::UIFont::systemFont(24));
    label->setNumberOfLines(0);
}

double AutoDismissModalVC::boxHeight(const std::optional<std::string>& text) {
    // The text is measured when this is called: "Prompt Copied" has 13 visible characters, so its
    // box is 140 tall; with no text the box is 100.
    return text && visibleCharacterCount(*text) >= 12 ? 140 : 100;
}

void AutoDismissModalVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto screen = uikit::UIScreen::main().bounds();
    view()->setBackgroundColor(uikit::UIColor::withWhite(1.0, 0.2));
    view()->setFrame({{0, 0}, screen.size});

    // The height is fixed here from the text at load time, so text changed after loading doesn't
    // resize the box.
    const double height = boxHeight(label->text());
    const auto bounds = view()->bounds();
    modalView->setBackgroundColor(uikit::UIColor::black());
    modalView->layer()->setCornerRadius(13);
    // Centred using half of kBoxWidth: on a screen 390 by 844, a box 140 tall sits at x 95, y 352.
    modalView->setFrame({{bounds.size.width / 2 - 100, bounds.size.height / 2 - height / 2}, {kBoxWidth, height}});
    view()->addSubview(modalView);
    modalView->addSubview(imageView);
    modalView->addSubview(label);
    placeContent();
}

void AutoDismissModalVC::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    placeContent();
}

// The icon hangs from the box's top and the text stands on its bottom, both centred; the text is
// as tall as it needs.
void AutoDismissModalVC::placeContent() {
    const auto box = modalView->bounds().size;
    imageView->setFrame({{(box.width - kIconSide) / 2, kIconTop}, {kIconSide, kIconSide}});
    // The width is fixed and the height unbounded, so the label grows to as many lines as its text
    // needs.
    const double textHeight = label->sizeThatFits({kLabelWidth, std::numeric_limits<double>::max()}).height;
    // In a 200 by 140 box the label sits at x 10 with its bottom 30 points above the box's, e.g.
    // at y 81 for text 29 tall.
    label->setFrame({{(box.width - kLabelWidth) / 2, box.height - kLabelBottom - textHeight}, {kLabelWidth, textHeight}});
}

void AutoDismissModalVC::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // With duration 0 the toast stays until something else dismisses it; any other value gets the
    // same one-second fade.
    if (duration == 0) {
        return;
    }
    // The completion keeps the toast until it has dismissed itself.
    auto self = std::static_pointer_cast<AutoDismissModalVC>(shared_from_this());
    uikit::UIView::animate(
        1.0, [self] { self->view()->setAlpha(0); },
        [self](bool) { self->dismissViewController(false); });
}

std::shared_ptr<AutoDismissModalVC> promptCopiedToast() {
    auto toast = std::make_shared<AutoDismissModalVC>();
    toast->imageView->setImage(uikit::UIImage::named("tick"));
    toast->label->setText("Prompt Copied");
    toast->setModalPresentationStyle(uikit::UIModalPresentationStyle::OverCurrentContext);
    toast->setModalTransitionStyle(uikit::UIModalTransitionStyle::CrossDissolve);
    return toast;
}

}  // namespace pravix
