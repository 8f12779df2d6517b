// The kit's text view with a placeholder, its switch, the text fields' placeholder colour and the
// screen-size scaling of lengths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Device.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITextField.h"
#include "Pravix/Views/BaseSwitch.h"
#include "Pravix/Views/ScreenSizeBucket.h"
#include "Pravix/Views/StandardTextView.h"
#include "Pravix/Views/TextFieldPlaceholder.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::foundation::Device;

// Each test gets a fresh 200 by 80 text view. label() looks up the placeholder label by tag on
// every call rather than keeping a pointer, so the tests can check whether a later call reuses the
// same label.
class StandardTextViewTest : public ::testing::Test {
protected:
    std::shared_ptr<uikit::UILabel> label() const {
        // dynamic_pointer_cast gives null when no subview has the tag or the tagged view is not a
        // UILabel, so ASSERT_TRUE(label()) covers both cases.
        return std::dynamic_pointer_cast<uikit::UILabel>(textView_->viewWithTag(StandardTextView::placeholderTag));
    }

    // The 200-point width is the width the placeholder label is expected to span before the bounds
    // change.
    std::shared_ptr<StandardTextView> textView_ = std::make_shared<StandardTextView>(uikit::CGRect{0, 0, 200, 80});
};

TEST_F(StandardTextViewTest, APlaceholderMakesATaggedLabelAtTheTextOrigin) {
    // The font is set before the placeholder, and the label made by setInspectable is expected to
    // copy this 15-point system font.
    textView_->setFont(uikit::UIFont::systemFont(15));
    // setInspectable returns whether the key was taken. ASSERT_TRUE ends the test here if
    // "placeholder" is refused, rather than letting it check a label that may not exist.
    ASSERT_TRUE(textView_->setInspectable("placeholder", "Describe your dish"));
    const auto shown = label();
    ASSERT_TRUE(shown);
    EXPECT_EQ(textView_->placeholder(), "Describe your dish");
    EXPECT_EQ(shown->font(), uikit::UIFont::systemFont(15));
    EXPECT_EQ(shown->textColor(), uikit::UIColor::lightGray());
    EXPECT_FALSE(shown->isHidden());
    // The label is at (0, 0), and the padding and inset below are zero, so the placeholder sits
    // exactly where typed text starts.
    EXPECT_EQ(shown->frame().origin, (uikit::CGPoint{0, 0}));
    EXPECT_EQ(shown->frame().size.width, 200);
    EXPECT_EQ(textView_->lineFragmentPadding(), 0);
    EXPECT_EQ(textView_->textContainerInset(), uikit::UIEdgeInsets{});
    EXPECT_EQ(textView_->delegate().get(), textView_.get()) << "its own delegate once it has a label";

    // A second placeholder changes the text of the same label.
    textView_->setPlaceholder("Another");
    // The shared_ptrs are compared by identity: setPlaceholder must retext the existing label, not
    // add a second tagged one.
    EXPECT_EQ(label(), shown);
    EXPECT_EQ(textView_->placeholder(), "Another");

    // The colour follows, and none means light grey again.
    ASSERT_TRUE(textView_->setInspectable("placeholderColor", uikit::Color{0, 0, 1, 1}));
    EXPECT_EQ(shown->textColor(), (uikit::Color{0, 0, 1, 1}));
    // Clearing the colour with nullopt falls back to light grey rather than keeping blue.
    textView_->setPlaceholderColor(std::nullopt);
    EXPECT_EQ(shown->textColor(), uikit::UIColor::lightGray());

    // New bounds lay the label across the new width.
    textView_->setBounds({0, 0, 300, 80});
    EXPECT_EQ(shown->frame().size.width, 300);
}

// Before any call, placeholder() is nullopt. Setting nullopt still creates the label, after which
// placeholder() reads as the label's empty text.
TEST_F(StandardTextViewTest, NoPlaceholderStillLeavesAnEmptyLabel) {
    EXPECT_EQ(textView_->placeholder(), std::nullopt);
    textView_->setPlaceholder(std::nullopt);
    ASSERT_TRUE(label());
    EXPECT_EQ(textView_->placeholder(), "");
}

// The steps run in order on one view, and each expected state depends on the steps before it.
// Typing "a" hides the label and deleting it shows it again. setText("from code") leaves it shown
// over non-empty text, until the user types "!". setText("") then leaves it hidden over empty
// text.
TEST_F(StandardTextViewTest, OnlyUserEditsShowOrHideThePlaceholder) {
    struct Step {
        const char* what;
        std::function<void(StandardTextView&)> run;
        bool hidden;
    };
    textView_->setPlaceholder("Type here");
    const std::vector<Step> steps = {
        {"typing the first character hides it", [](StandardTextView& v) { v.userInsertText("a"); }, true},
        {"deleting the last character shows it", [](StandardTextView& v) { v.userDeleteBackward(); }, false},
        {"text set in code leaves it shown", [](StandardTextView& v) { v.setText("from code"); }, false},
        {"a user edit then sees the text", [](StandardTextView& v) { v.userInsertText("!"); }, true},
        {"clearing in code leaves it hidden", [](StandardTextView& v) { v.setText(""); }, true},
    };
    for (const auto& step : steps) {
        // SCOPED_TRACE puts the step's description into any failure reported inside this
        // iteration.
        SCOPED_TRACE(step.what);
        step.run(*textView_);
        EXPECT_EQ(label()->isHidden(), step.hidden);
    }
}

// Text set before the placeholder makes the new label start hidden. layoutSubviews then resets an
// 8/4/8/4 inset and a padding of 5 back to zero.
TEST_F(StandardTextViewTest, ALabelMadeOverExistingTextStartsHiddenAndLayoutKeepsTheTextFlush) {
    textView_->setText("already here");
    textView_->setPlaceholder("Type here");
    EXPECT_TRUE(label()->isHidden());

    textView_->setTextContainerInset({8, 4, 8, 4});
    textView_->setLineFragmentPadding(5);
    textView_->layoutSubviews();
    EXPECT_EQ(textView_->textContainerInset(), uikit::UIEdgeInsets{});
    EXPECT_EQ(textView_->lineFragmentPadding(), 0);
}

// On a 51 by 31 switch, the offTint key sets offTint, tintColor and backgroundColor together. The
// corner radius is 31 / 2 = 15.5.
TEST(BaseSwitchTest, OffTintColoursTrackAndBackgroundAndThumbImageTilesTheThumb) {
    auto toggle = std::make_shared<BaseSwitch>();
    toggle->setFrame({0, 0, 51, 31});
    const uikit::Color grey{0.8, 0.8, 0.8, 1};
    ASSERT_TRUE(toggle->setInspectable("offTint", grey));
    EXPECT_EQ(toggle->offTint(), grey);
    EXPECT_EQ(toggle->tintColor(), grey);
    EXPECT_EQ(toggle->backgroundColor(), grey);
    EXPECT_EQ(toggle->layer()->cornerRadius(), 15.5) << "half the height, so the background has round ends";

    // The image is read from the source tree named by PRAVIX_SOURCE_DIR. The ASSERT stops the test
    // if the variable is unset, before a null pointer reaches the path constructor.
    const char* source = std::getenv("PRAVIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto image = uikit::UIImage::fromFile(std::filesystem::path(source) / "Pravix/Resources/Images/right-arrow.png");
    ASSERT_TRUE(image);
    ASSERT_TRUE(toggle->setInspectable("thumbImage", *image));
    EXPECT_EQ(toggle->thumbImage(), image);
    // Setting thumbImage also sets the thumb tint pattern to the same image object.
    EXPECT_EQ(toggle->thumbTintPattern(), image);
    // None leaves the thumb as it is.
    ASSERT_TRUE(toggle->setInspectable("thumbImage", uikit::AttributeValue{}));
    EXPECT_EQ(toggle->thumbTintPattern(), image);
}

// The key reaches UITextField only through the registry, once registerTextFieldPlaceholderKey has
// run. Setting it restyles the placeholder the field has now, using the field's font: "E-mail" in
// blue at 14 points.
TEST(TextFieldPlaceholderTest, TheColourRestylesThePlaceholderPresentNow) {
    uikit::ClassRegistry registry;
    registerTextFieldPlaceholderKey(registry);
    const uikit::Color blue{0, 0, 1, 1};

    uikit::UITextField field;
    field.setPlaceholder("E-mail");
    field.setFont(uikit::UIFont::systemFont(14));
    ASSERT_TRUE(registry.setExtensionInspectable(field, "placeHolderTextColor", blue));
    EXPECT_EQ(field.attributedPlaceholder(), (uikit::NSAttributedString{"E-mail", blue, uikit::UIFont::systemFont(14)}));
    EXPECT_EQ(placeHolderTextColor(field), blue);
    // A later placeholder text is plain again.
    field.setPlaceholder("Name");
    EXPECT_EQ(placeHolderTextColor(field), std::nullopt);

    // No placeholder: an empty one in the colour; no font set: the field's default font.
    uikit::UITextField bare;
    // With no placeholder and no font, the result is an empty string in blue at the 17-point
    // system font.
    setPlaceHolderTextColor(bare, blue);
    EXPECT_EQ(bare.attributedPlaceholder(), (uikit::NSAttributedString{"", blue, uikit::UIFont::systemFont(17)}));

    // Only text fields have the key, and only colours are taken.
    uikit::UILabel label;
    // The registry refuses a UILabel as the target and a string as the value, and returns false
    // for both.
    EXPECT_FALSE(registry.setExtensionInspectable(label, "placeHolderTextColor", blue));
    EXPECT_FALSE(registry.setExtensionInspectable(field, "placeHolderTextColor", "blue"));
}

// name becomes the test-name suffix. screen is installed as the main screen, and expected is
// screenSizeBucket(24) on that screen.
struct BucketCase {
    const char* name;
    platform::foundation::ScreenMetrics screen;
    double expected;
};

class ScreenSizeBucketTest : public ::testing::TestWithParam<BucketCase> {
protected:
    // Device::current() is shared, so the faked main screen is reset after each case instead of
    // leaking into later tests.
    void TearDown() override { Device::current().reset(); }
};

TEST_P(ScreenSizeBucketTest, ScalesByTheShorterSideInPixels) {
    Device::current().setMainScreen(GetParam().screen);
    EXPECT_DOUBLE_EQ(screenSizeBucket(24), GetParam().expected);
}

// Worked cases, reading the short side times the third value as pixels. 768 × 2 = 1536 and 500 × 3
// = 1500 give 24 × 1.3 = 31.2. 390 × 3 = 1170 (either orientation) and 414 × 2 = 828 keep 24. 375
// × 2 = 750 and 390 × 1 give 24 × 0.9 = 21.6. So exactly 1500 is in the top band and exactly 828
// in the middle one.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenSizeBucketTest,
    ::testing::Values(BucketCase{"pad_1536px", {768, 1024, 2}, 31.2}, BucketCase{"exactly_1500px", {500, 900, 3}, 31.2},
                      BucketCase{"phone_1170px", {390, 844, 3}, 24}, BucketCase{"landscape_1170px", {844, 390, 3}, 24},
                      BucketCase{"exactly_828px", {414, 896, 2}, 24}, BucketCase{"small_750px", {375, 667, 2}, 21.6},
                      BucketCase{"desktop_390px", {390, 844, 1}, 21.6}),
    [](const ::testing::TestParamInfo<BucketCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pravix
