#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Net/Reachability.h"
#include "Platform/SafariServices/SFSafariViewController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/WebScreens/PreferencesViewController.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"

namespace pravix::test {

// An app delegate that only holds the window: the launch sequence is not what these tests are about.
class WindowOnlyAppDelegate : public AppDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(platform::uikit::UIApplication&,
                                                  const platform::uikit::LaunchOptions&) override {
        return true;
    }
};

// The preference screen as its callers use it: made from the storyboard, fileName set, presented
// modally over a plain root screen in the key window. The network counts as reachable.
class PreferencesFixture : public WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        for (const char* page : {"onboarding", "onboarding_CGPT", "commentGPT", "changePref"}) {
            writeResource(std::string("Pages/") + page + ".html", "<html></html>");
        }
        platform::safariservices::SFSafariViewController::reset();
        platform::net::Reachability::setOverride(true);
        root = std::make_shared<platform::uikit::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        drain();
    }
    void TearDown() override {
        platform::net::Reachability::setOverride(std::nullopt);
        platform::safariservices::SFSafariViewController::reset();
        root.reset();
        WebScreenFixture::TearDown();
    }

    std::shared_ptr<PreferencesViewController> present(const std::string& fileName, bool closeFlag = false) {
        auto screen = storyboard()->instantiate<PreferencesViewController>("PreferencesViewController");
        EXPECT_NE(screen, nullptr);
        screen->fileName = fileName;
        screen->closeFlag = closeFlag;
        root->presentViewController(screen, false);
        drain();
        return screen;
    }

    static platform::webkit::HeadlessWebEngine& engineOf(const std::shared_ptr<PreferencesViewController>& screen) {
        return engine(screen->webV.lock());
    }

    bool presented(const std::shared_ptr<platform::uikit::UIViewController>& screen) const {
        return root->presentedViewController() == screen;
    }

    std::shared_ptr<platform::uikit::UIViewController> root;
};

}  // namespace pravix::test
