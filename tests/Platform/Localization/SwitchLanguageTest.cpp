#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/UIKit/UIApplication.h"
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
    EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), SemanticContentAttribute::Unspecified);
    for (const Case& c : {Case{"he", "he", SemanticContentAttribute::ForceRightToLeft},
                          Case{"fr", "fr", SemanticContentAttribute::ForceLeftToRight},
                          Case{"xx", "en", SemanticContentAttribute::ForceLeftToRight}}) {
        SCOPED_TRACE(c.code);
        auto root = std::make_shared<uikit::UIViewController>();
        LanguageSwitcher::shared().switchLanguage(c.code, [&] { return root; });
        EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), c.selected);
        EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), c.direction);
        EXPECT_EQ(maker_->window->rootViewController(), root);
        EXPECT_TRUE(root->isViewLoaded());
    }
}

TEST_F(SwitchLanguageTest, NoNewRootKeepsTheOldOne) {
    const auto old = maker_->window->rootViewController();
    LanguageSwitcher::shared().switchLanguage("ar", [] { return std::shared_ptr<uikit::UIViewController>(); });
    EXPECT_EQ(maker_->window->rootViewController(), old);
    EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), "ar");
    LanguageSwitcher::shared().reset();
    EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), SemanticContentAttribute::Unspecified);
}

}  // namespace
