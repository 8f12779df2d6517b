/*
 * Tests switchLanguage. It selects a language, sets the layout direction for views made afterwards
 * and replaces the key window's root with a controller from a factory. SetUp resets the main
 * queue, uses user defaults that are never written to disk and resets the switcher. It then
 * launches the shared application with the fixture's window maker, whose window the tests inspect.
 * TearDown resets the application, the switcher and the queue, so no state reaches the next test.
 * The last test checks mirrored placement, hit testing and point conversion in right-to-left
 * views.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "tests/support/KeyWindowMaker.h"

namespace {

namespace uikit = platform::uikit;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using platform::localization::LanguageSwitcher;
using platform::localization::SemanticContentAttribute;

using WindowMaker = pravix::test::KeyWindowMaker;

class SwitchLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        platform::foundation::UserDefaults::configureVolatile();
        LanguageSwitcher::shared().reset();
        uikit::UIApplication::shared().reset();
        // The launch factory hands back the fixture's maker, so maker_->window is the window whose
        // root the switcher replaces.
        uikit::UIApplication::shared().launch(nullptr, [this] { return maker_; });
    }
    void TearDown() override {
        uikit::UIApplication::shared().reset();
        LanguageSwitcher::shared().reset();
        MainQueue::shared().reset(ClockMode::Virtual);
    }

    std::shared_ptr<WindowMaker> maker_ = std::make_shared<WindowMaker>();
};

TEST_F(SwitchLanguageTest, SelectsSetsTheDirectionAndReplacesTheRoot) {
    struct Case {
        std::string code;
        std::string selected;
        SemanticContentAttribute direction;
    };
    // Before any switch no direction is set.
    EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), SemanticContentAttribute::Unspecified);
    // fr is forced left-to-right here, unlike at a relaunch; an unknown code selects en and is
    // laid out left-to-right too.
    for (const Case& c : {Case{"he", "he", SemanticContentAttribute::ForceRightToLeft},
                          Case{"fr", "fr", SemanticContentAttribute::ForceLeftToRight},
                          Case{"xx", "en", SemanticContentAttribute::ForceLeftToRight}}) {
        SCOPED_TRACE(c.code);
        auto root = std::make_shared<uikit::UIViewController>();
        LanguageSwitcher::shared().switchLanguage(c.code, [&] { return root; });
        EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), c.selected);
        EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), c.direction);
        EXPECT_EQ(maker_->window->rootViewController(), root);
        // The new root's view is already loaded once switchLanguage returns.
        EXPECT_TRUE(root->isViewLoaded());
    }
}

TEST_F(SwitchLanguageTest, NoNewRootKeepsTheOldOne) {
    const auto old = maker_->window->rootViewController();
    // A factory returning null: the language still changes, but the window keeps its old root.
    LanguageSwitcher::shared().switchLanguage("ar", [] { return std::shared_ptr<uikit::UIViewController>(); });
    EXPECT_EQ(maker_->window->rootViewController(), old);
    EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), "ar");
    // reset clears the direction back to Unspecified.
    LanguageSwitcher::shared().reset();
    EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), SemanticContentAttribute::Unspecified);
}

// The direction reaches the views made afterwards (the new root's included), not those made
// before; a right-to-left view shows its subviews mirrored, and touches find them there.
TEST_F(SwitchLanguageTest, ViewsMadeAfterASwitchAreLaidOutInItsDirection) {
    struct Case {
        std::string code;
        uikit::UISemanticContentAttribute direction;
    };
    for (const Case& c : {Case{"ar", uikit::UISemanticContentAttribute::ForceRightToLeft},
                          Case{"en", uikit::UISemanticContentAttribute::ForceLeftToRight},
                          Case{"he", uikit::UISemanticContentAttribute::ForceRightToLeft}}) {
        SCOPED_TRACE(c.code);
        const auto before = std::make_shared<uikit::UIView>(uikit::CGRect{0, 0, 200, 100});
        // Captured before the switch, to show that the switch leaves existing views alone.
        const auto beforeDirection = before->semanticContentAttribute();
        std::shared_ptr<uikit::UIViewController> root;
        LanguageSwitcher::shared().switchLanguage(c.code, [&] {
            root = std::make_shared<uikit::UIViewController>();
            return root;
        });
        EXPECT_EQ(before->semanticContentAttribute(), beforeDirection) << "a view keeps the direction it was made with";
        EXPECT_EQ(root->view()->semanticContentAttribute(), c.direction);

        const auto screen = std::make_shared<uikit::UIView>(uikit::CGRect{0, 0, 200, 100});
        const auto leading = std::make_shared<uikit::UIView>(uikit::CGRect{10, 20, 30, 40});
        screen->addSubview(leading);
        // Added after the switch, so the screen takes the new direction.
        maker_->window->addSubview(screen);
        const bool rightToLeft = c.direction == uikit::UISemanticContentAttribute::ForceRightToLeft;
        EXPECT_EQ(screen->laysOutRightToLeft(), rightToLeft);
        const uikit::CGRect placed = leading->placedFrame();
        // Mirrored in a 200-wide parent, x becomes 200 - 10 - 30 = 160; y and size stay the same.
        EXPECT_EQ(placed, rightToLeft ? (uikit::CGRect{160, 20, 30, 40}) : (uikit::CGRect{10, 20, 30, 40}));
        EXPECT_EQ(leading->frame(), (uikit::CGRect{10, 20, 30, 40})) << "the model keeps the frame it was given";
        // The placed frame's middle: (175, 40) when right-to-left, (25, 40) otherwise.
        const uikit::CGPoint inside{placed.midX(), placed.midY()};
        EXPECT_EQ(screen->hitTest(inside), leading);
        // The window finds the view at the same point because the screen sits at the window's
        // origin.
        EXPECT_EQ(maker_->window->hitTest(inside), leading);
        // To the view's own coordinates: (175 - 160, 40 - 20) right-to-left or (25 - 10, 40 - 20)
        // left-to-right, so both give (15, 20).
        EXPECT_EQ(leading->convertPointFromView(inside, nullptr), (uikit::CGPoint{15, 20}));
        EXPECT_EQ(leading->convertPointToView({0, 0}, nullptr), placed.origin);
        // Removed so the next case's screen is the only one on the window when hit testing.
        screen->removeFromSuperview();
    }
}

}  // namespace
