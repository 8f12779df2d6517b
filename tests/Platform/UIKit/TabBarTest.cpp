/*
 * Checks how a tab bar controller chooses, loads and reports tabs, using two recording screens
 * that each make themselves the tab bar's delegate when their views load. The fixture puts both
 * screens in a tab bar, shows it as a window's root and then clears the shared log, so each test
 * reads only the events its own calls cause. Selection by the user goes through the delegate's
 * should/did pair, which can refuse the change. Selection made from code does not go through the
 * delegate.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"

namespace uikit_test {
namespace {

// A tab screen that, like the home and second-tab screens, becomes its tab bar's delegate when its
// view loads, and records what the tab bar asks and tells.
class TabScreen : public RecordingController, public UITabBarControllerDelegate {
public:
    TabScreen(std::vector<std::string>& log, std::string name) : RecordingController(log, name), log_(log), name_(name) {}
    // Answer given to every should-select question; a test sets it false to refuse the change.
    bool allow = true;

    void viewDidLoad() override {
        RecordingController::viewDidLoad();
        if (auto tabs = tabBarController()) {
            // Each screen that loads replaces the delegate, so whichever tab loaded last receives
            // the callbacks from then on.
            tabs->setDelegate(std::dynamic_pointer_cast<UITabBarControllerDelegate>(shared_from_this()));
        }
    }
    bool tabBarControllerShouldSelectViewController(UITabBarController& tabs,
                                                    const std::shared_ptr<UIViewController>& next) override {
        // Entries read like "home.should other"; the suffix marks a request for the tab that is
        // already selected.
        log_.push_back(name_ + ".should " + describe(next) + (tabs.selectedViewController() == next ? " (again)" : ""));
        return allow;
    }
    void tabBarControllerDidSelectViewController(UITabBarController& tabs,
                                                 const std::shared_ptr<UIViewController>& next) override {
        // The selection must already have changed by the time the delegate is told.
        EXPECT_EQ(tabs.selectedViewController(), next);
        log_.push_back(name_ + ".did " + describe(next));
    }
    std::string describe(const std::shared_ptr<UIViewController>& c) const {
        // Names only this screen; any other controller, including the other tab, is logged as
        // "other".
        return c.get() == this ? name_ : "other";
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class TabBarTest : public UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        home = std::make_shared<TabScreen>(log, "home");
        second = std::make_shared<TabScreen>(log, "second");
        tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({home, second}, false);
        window = std::make_shared<UIWindow>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Drops the set-up events, such as home's load and appearance, so each test compares only
        // its own.
        log.clear();
    }
    std::shared_ptr<TabScreen> home;
    std::shared_ptr<TabScreen> second;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<UIWindow> window;
};

TEST_F(TabBarTest, OnlyTheSelectedTabLoadsAndItsScreenBecomesTheDelegate) {
    EXPECT_TRUE(home->isViewLoaded());
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_EQ(tabs->delegate(), std::static_pointer_cast<UITabBarControllerDelegate>(home));
    // The selected screen's view spans the window's width of 390 and 844 less 49 points of its
    // height.
    EXPECT_EQ(home->view()->frame(), CGRect(0, 0, 390, 844 - 49));
}

TEST_F(TabBarTest, DelegateIsAskedBeforeAndToldAfterAndTheNewScreenTakesOver) {
    ASSERT_TRUE(tabs->userSelectTab(1));
    // home is asked while it is still selected; the second screen loads, makes itself the
    // delegate and is told.
    EXPECT_EQ(log, (std::vector<std::string>{"home.should other", "second.loadView", "second.viewDidLoad",
                                             "home.viewWillDisappear", "second.viewWillAppear",
                                             "second.viewWillLayoutSubviews", "second.viewDidLayoutSubviews",
                                             "home.viewDidDisappear", "second.viewDidAppear", "second.did second"}));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // The old tab's view leaves the hierarchy rather than only being hidden.
    EXPECT_EQ(home->view()->superview(), nullptr);
}

TEST_F(TabBarTest, ReselectingTheCurrentTabStillAsksAndTellsTheDelegate) {
    ASSERT_TRUE(tabs->userSelectTab(0));
    EXPECT_EQ(log, (std::vector<std::string>{"home.should home (again)", "home.did home"}));
    EXPECT_TRUE(home->isVisible());
}

TEST_F(TabBarTest, RefusedSelectionKeepsTheTabAndCodeSelectionBypassesTheDelegate) {
    home->allow = false;
    EXPECT_FALSE(tabs->userSelectTab(1));
    EXPECT_EQ(tabs->selectedViewController(), home);
    EXPECT_FALSE(second->isViewLoaded());
    // An index with no tab behind it is refused as well.
    EXPECT_FALSE(tabs->userSelectTab(5));

    log.clear();
    tabs->setSelectedViewController(second);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // Setting the selection from code consults no delegate and reports nothing.
    EXPECT_TRUE(only(log, "home.should").empty());
    EXPECT_TRUE(only(log, "second.did").empty());
}

}  // namespace
}  // namespace uikit_test
