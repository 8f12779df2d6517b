/*
 * Tests the UIKit controls and views: per-state button values, touch-driven control events, label
 * size estimates, the activity indicator, the switch and text view, image decoding and scale, and
 * the inspectable keys views accept by name. encodedTestImage builds a small PNG or JPEG with
 * gdk-pixbuf so the image tests work on known pixel values. The file-based tests write those bytes
 * into a temporary directory, and NamedImagesComeInTheScreensScale points the main bundle at that
 * directory for its own duration.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISwitch.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"
#include "tests/support/TempDir.h"

namespace uikit_test {
namespace {

class ControlsTest : public UIKitTest {};

TEST_F(ControlsTest, ButtonStateValuesFallBackToNormal) {
    auto button = std::make_shared<UIButton>(CGRect{0, 0, 120, 40});
    button->setTitle("Close");
    button->setTitle("Closing", UIControlState::Highlighted);
    button->setTitleColor(Color(1, 1, 1, 1));
    EXPECT_EQ(button->currentTitle(), "Close");
    // Selected has no title of its own, so it falls back to the Normal title.
    EXPECT_EQ(button->titleForState(UIControlState::Selected), "Close");
    button->setHighlighted(true);
    // While highlighted, the title set for Highlighted wins over Normal.
    EXPECT_EQ(button->currentTitle(), "Closing");
    EXPECT_EQ(button->titleColorForState(UIControlState::Highlighted), Color(1, 1, 1, 1));
    // Setting the Normal title to nullopt leaves no title at all rather than an empty string.
    button->setTitle(std::nullopt);
    EXPECT_FALSE(button->titleForState(UIControlState::Normal).has_value());
}

TEST_F(ControlsTest, TouchesSendTheirEventsAndDisabledControlsIgnoreThem) {
    auto button = std::make_shared<UIButton>(CGRect{10, 10, 100, 40});
    auto root = std::make_shared<UIView>(CGRect{0, 0, 200, 200});
    root->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(UIControlEvent::TouchDown, [&] { events.push_back("down"); });
    const auto id = button->addTarget(UIControlEvent::TouchUpInside, [&] { events.push_back("up-inside"); });
    button->addTarget(UIControlEvent::TouchUpOutside, [&] { events.push_back("up-outside"); });

    // inside lies within the button's 100 x 40 bounds, and (150, 150) lies outside them whether
    // read in the button's or the root's coordinates.
    const UITouch inside{{20, 20}, button, 1};
    const UITouch outside{{150, 150}, button, 1};
    button->touchesBegan({inside}, {});
    // Touch-down highlights the button and sends TouchDown.
    EXPECT_TRUE(button->isHighlighted());
    button->touchesEnded({inside}, {});
    button->touchesBegan({inside}, {});
    // Ending the touch outside the bounds sends TouchUpOutside instead of TouchUpInside and still
    // clears the highlight.
    button->touchesEnded({outside}, {});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up-inside", "down", "up-outside"}));
    EXPECT_FALSE(button->isHighlighted());

    events.clear();
    // A disabled button ignores touches entirely: neither down nor up events are sent.
    button->setEnabled(false);
    button->touchesBegan({inside}, {});
    button->touchesEnded({inside}, {});
    EXPECT_TRUE(events.empty());

    button->setEnabled(true);
    // addTarget returned an id for the up-inside action; once it is removed, a direct
    // TouchUpInside finds no action, as the other two targets listen to other events.
    button->removeTarget(id);
    button->sendActions(UIControlEvent::TouchUpInside);
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlsTest, ActionMayReleaseItsControl) {
    auto holder = std::make_shared<UIButton>();
    std::weak_ptr<UIButton> weak = holder;
    int runs = 0;
    // The first action drops the only strong reference, yet the test expects the second action to
    // run as well and the button to be freed only afterwards.
    holder->addTarget(UIControlEvent::TouchUpInside, [&] { ++runs; holder.reset(); });
    holder->addTarget(UIControlEvent::TouchUpInside, [&] { ++runs; });
    // weak.lock() makes a temporary strong pointer that lives until the end of this statement, so
    // the button is freed once sendActions returns.
    weak.lock()->sendActions(UIControlEvent::TouchUpInside);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControlsTest, LabelSizeEstimateWrapsAtTheGivenWidth) {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFont(20));
    label->setText("Prompt Copied");  // 13 characters of 11 points
    // On one line the width is 13 x 11 = 143 and the height is one line of 24 points.
    EXPECT_EQ(label->sizeThatFits({1000, 1000}), (CGSize{143, 24}));
    label->setNumberOfLines(0);
    // With unlimited lines and only 100 points of width the text wraps: width capped at 100,
    // height 2 x 24 = 48.
    EXPECT_EQ(label->sizeThatFits({100, 1000}), (CGSize{100, 48}));
    label->setText("é\nab");  // two scalar values would be miscounted as bytes
    // The newline makes two lines; the wider one, ab, gives 2 x 11 = 22 points, and two lines give
    // 48.
    EXPECT_EQ(label->sizeThatFits({1000, 1000}), (CGSize{22, 48}));
    label->setText(std::nullopt);
    // A label with no text measures zero whatever space it is offered, and labels do not take
    // touches.
    EXPECT_EQ(label->sizeThatFits({100, 100}), (CGSize{0, 0}));
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST_F(ControlsTest, ActivityIndicatorHidesWhileStopped) {
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorView::Style::Large);
    // A new spinner is stopped and hides while stopped by default; the Large style is 37 points
    // square.
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->frame().size, (CGSize{37, 37}));
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Turning hidesWhenStopped off shows the stopped spinner at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlsTest, SwitchFlipsOnTapAndTextViewReportsOnlyUserEdits) {
    auto toggle = std::make_shared<UISwitch>();
    int changes = 0;
    toggle->addTarget(UIControlEvent::ValueChanged, [&] { ++changes; });
    // A touch ending on the switch flips it on and sends ValueChanged; setOn from code sends
    // nothing, so the count stays 1.
    toggle->touchesEnded({UITouch{{5, 5}, toggle, 1}}, {});
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false);
    EXPECT_EQ(changes, 1);

    struct Delegate : UITextViewDelegate {
        int calls = 0;
        void textViewDidChange(UITextView&) override { ++calls; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto text = std::make_shared<UITextView>();
    text->setDelegate(delegate);
    // Text set from code is not reported to the delegate; only the inserted é and the backspace
    // that removes it count, leaving the text unchanged.
    text->setText("set in code");
    text->userInsertText("é");
    text->userDeleteBackward();
    EXPECT_EQ(text->text(), "set in code");
    EXPECT_EQ(delegate->calls, 2);
}

// PNG or JPEG bytes of a 3 x 2 image whose pixels are (x * 80, y * 120, 30, 255 - x * 50).
std::vector<std::uint8_t> encodedTestImage(const char* type) {
    // Only the PNG gets an alpha channel, so pixels take four bytes there and three in the JPEG.
    const bool alpha = std::string(type) == "png";
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 3, 2);
    // Rows may be padded, so each row starts at y * stride rather than at y * width * channels.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            guchar* p = pixels + y * stride + x * (alpha ? 4 : 3);
            p[0] = static_cast<guchar>(x * 80);
            p[1] = static_cast<guchar>(y * 120);
            p[2] = 30;
            if (alpha) p[3] = static_cast<guchar>(255 - x * 50);
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    // EXPECT rather than ASSERT, since the function returns a value; if saving fails, buffer stays
    // null, size 0, and the returned bytes are empty.
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr));
    // The bytes are copied out before the buffer, allocated by gdk-pixbuf, is released with
    // g_free.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

TEST_F(ControlsTest, ImagesDecodeAndReencodeAndGarbageGivesNothing) {
    const auto png = UIImage::fromData(encodedTestImage("png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->pixelWidth(), 3);
    EXPECT_EQ(png->pixelHeight(), 2);
    EXPECT_EQ(png->size(), (CGSize{3, 2}));
    const auto& rgba = png->rgbaPixels();
    // 3 x 2 pixels of four bytes each make 24; pixel (2, 1) starts at (1 * 3 + 2) * 4 = 20 and by
    // the formula holds 2 * 80 = 160, 1 * 120 = 120, 30 and 255 - 2 * 50 = 155.
    ASSERT_EQ(rgba.size(), 24u);
    // Pixel (2, 1).
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 20, rgba.end()), (std::vector<std::uint8_t>{160, 120, 30, 155}));

    // PNG is lossless, so re-encoding and decoding again must give exactly the same pixels.
    const auto again = UIImage::fromData(*png->pngData());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->rgbaPixels(), rgba);
    const auto jpeg = png->jpegData(0.8);
    ASSERT_TRUE(jpeg.has_value());
    ASSERT_GE(jpeg->size(), 3u);
    // JPEG data starts with the start-of-image marker FF D8.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_TRUE(UIImage::fromData(encodedTestImage("jpeg")).has_value());

    // Empty data and non-image bytes both yield nullopt rather than an image.
    EXPECT_FALSE(UIImage::fromData({}).has_value());
    const std::string html = "<html>Not found</html>";
    EXPECT_FALSE(UIImage::fromData(std::vector<std::uint8_t>(html.begin(), html.end())).has_value());
}

TEST_F(ControlsTest, ImageFilesTakeTheirScaleFromTheName) {
    pravix::test::TempDir dir;
    const auto bytes = encodedTestImage("png");
    const auto path = dir.path() / "tick@2x.png";
    // The @2x in the file name sets scale 2.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto image = UIImage::fromFile(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->scale(), 2);
    // Point size is pixel size over scale: 3 / 2 = 1.5 wide, 2 / 2 = 1 high.
    EXPECT_EQ(image->size(), (CGSize{1.5, 1}));
    EXPECT_FALSE(UIImage::fromFile(dir.path() / "missing.png").has_value());

    auto view = std::make_shared<UIImageView>(image);
    // A new image view takes the image's point size as its frame.
    EXPECT_EQ(view->frame(), CGRect(0, 0, 1.5, 1));
}

TEST_F(ControlsTest, NamedImagesComeInTheScreensScale) {
    pravix::test::TempDir resources;
    const auto bytes = encodedTestImage("png");
    std::filesystem::create_directories(resources.path() / "Images");
    // icon exists at 1x, 2x and 3x, flat only at 1x, sharp only at 3x.
    for (const char* name : {"icon.png", "icon@2x.png", "icon@3x.png", "flat.png", "sharp@3x.png"}) {
        std::ofstream(resources.path() / "Images" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    platform::foundation::Bundle::configureMain("com.example.test", resources.path());
    struct Case {
        const char* name;
        double screenScale;
        double imageScale;  // 0: none
    };
    const std::vector<Case> cases = {
        {"icon", 1, 1}, {"icon", 2, 2}, {"icon", 3, 3}, {"icon", 2.5, 3},
        {"flat", 3, 1},   // only the 1x drawing: taken at any scale
        {"sharp", 1, 3},  // only a sharper one: taken too
        {"icon.png", 3, 1},  // a file name is taken as it is
        {"missing", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenScale));
        platform::foundation::Device::current().setMainScreen({390, 844, c.screenScale});
        const auto image = UIImage::named(c.name);
        // A missing image becomes 0, the table's mark for no image.
        EXPECT_EQ(image ? image->scale() : 0, c.imageScale);
    }
    // Resets the main bundle so later tests do not look up images in this test's directory.
    platform::foundation::Bundle::configureMain(std::nullopt, {});
}

// Labels, text views and text fields read "text", "textColor" and "fontSize" alike.
template <class TextView>
void expectTextKeys(TextView& view) {
    // Each key takes only its own value type: a string for text, a Color for textColor, a number
    // for fontSize; any other type returns false and changes nothing.
    EXPECT_TRUE(view.setInspectable("text", "Hello"));
    EXPECT_EQ(view.text(), "Hello");
    EXPECT_FALSE(view.setInspectable("text", 3));
    EXPECT_TRUE(view.setInspectable("textColor", Color{1, 0, 0, 1}));
    EXPECT_EQ(view.textColor(), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(view.setInspectable("textColor", "red"));
    EXPECT_TRUE(view.setInspectable("fontSize", 21));
    // fontSize gives the system font of that size.
    EXPECT_EQ(view.font(), UIFont::systemFont(21));
    EXPECT_FALSE(view.setInspectable("fontSize", "big"));
}

TEST_F(ControlsTest, TextViewsOfEveryKindReadTheTextKeysAlike) {
    {
        SCOPED_TRACE("UILabel");
        auto label = std::make_shared<UILabel>();
        expectTextKeys(*label);
        EXPECT_TRUE(label->setInspectable("text", AttributeValue{}));  // a label may have no text
        EXPECT_EQ(label->text(), std::nullopt);
    }
    {
        SCOPED_TRACE("UITextView");
        auto textView = std::make_shared<UITextView>();
        expectTextKeys(*textView);
        // Unlike a label, a text view refuses an empty value for text.
        EXPECT_FALSE(textView->setInspectable("text", AttributeValue{}));
    }
    {
        SCOPED_TRACE("UITextField");
        auto field = std::make_shared<UITextField>();
        ASSERT_EQ(field->font(), std::nullopt);
        expectTextKeys(*field);  // a field without a font gets the system font of that size
        EXPECT_FALSE(field->setInspectable("text", AttributeValue{}));
    }
}

TEST_F(ControlsTest, ALabelsFontTurnsBoldByKey) {
    auto label = std::make_shared<UILabel>();
    ASSERT_TRUE(label->setInspectable("fontSize", 28));
    // boldFont keeps the size already set, 28, which is why fontSize is set first.
    ASSERT_TRUE(label->setInspectable("boldFont", true));
    EXPECT_EQ(label->font(), UIFont::boldSystemFont(28));
    EXPECT_FALSE(label->setInspectable("boldFont", "heavy"));
}

TEST_F(ControlsTest, ImageViewsShowTheirHighlightedImageWhileHighlighted) {
    const auto normal = UIImage::fromData(encodedTestImage("png"));
    const auto highlighted = UIImage::fromData(encodedTestImage("jpeg"));
    auto view = std::make_shared<UIImageView>(normal, highlighted);
    EXPECT_EQ(view->frame(), CGRect(0, 0, 3, 2)) << "sized to the image";
    EXPECT_EQ(view->displayedImage(), normal);
    ASSERT_TRUE(view->setInspectable("highlighted", true));
    EXPECT_EQ(view->displayedImage(), highlighted);
    // With the highlighted image removed the view shows the normal one even while highlighted.
    view->setHighlightedImage(std::nullopt);
    EXPECT_EQ(view->displayedImage(), normal) << "nothing to show instead";
}

}  // namespace
}  // namespace uikit_test
