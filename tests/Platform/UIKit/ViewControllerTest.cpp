/*
 * Exercises view controllers end to end: lazy view loading and the order of appearance calls, size
 * changes, parent and child links, style inheritance, the navigation stack, app launch with
 * scenes, and URL opening. Most tests build a window, set a root controller, show the window and
 * then read the shared log, often after clearing it so only the step under test is compared.
 * Layout and animated bar changes wait on the main queue, so tests call drain before checking
 * frames that depend on them. The launch test drives UIApplicationMain with recording app and
 * scene delegates and then checks the connected scene's state.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace uikit_test {
namespace {

class ViewControllerTest : public UIKitTest {};

TEST_F(ViewControllerTest, ViewLoadsLazilyAndAppearsInThePlatformsOrder) {
    auto window = std::make_shared<UIWindow>();
    auto home = std::make_shared<RecordingController>(log, "home");
    EXPECT_FALSE(home->isViewLoaded());

    // Setting the root loads its view straight away, before the window is shown.
    window->setRootViewController(home);
    EXPECT_EQ(log, (std::vector<std::string>{"home.loadView", "home.viewDidLoad"}));  // hidden window: no appearance
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"home.loadView", "home.viewDidLoad", "home.viewWillAppear",
                                             "home.viewWillLayoutSubviews", "home.viewDidLayoutSubviews",
                                             "home.viewDidAppear"}));
    // The root's view takes the window's full bounds.
    EXPECT_EQ(home->view()->frame(), window->bounds());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(UIApplication::shared().keyWindow(), window);

    // A later layout request runs one pass on the main queue.
    log.clear();
    home->view()->setNeedsLayout();
    home->view()->setNeedsLayout();
    EXPECT_TRUE(log.empty());
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"home.viewWillLayoutSubviews", "home.viewDidLayoutSubviews"}));
}

TEST_F(ViewControllerTest, SizeTransitionsReachChildrenAndPresentedScreensBeforeTheNewSize) {
    auto window = std::make_shared<UIWindow>();
    auto home = std::make_shared<RecordingController>(log, "home");
    auto navigation = std::make_shared<UINavigationController>(home);
    // With the bar hidden, home's view fills the window, which the frame check at the end relies
    // on.
    navigation->setNavigationBarHidden(true, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto settings = std::make_shared<RecordingController>(log, "settings");
    settings->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    // Full-screen presentation makes settings fill the window, so it too should take the new size.
    home->presentViewController(settings, false);
    // Runs whatever the presentation queued before the log is cleared.
    drain();

    log.clear();
    // Width and height swap: 390 by 844 becomes 844 by 390.
    window->transitionToSize({844, 390});
    // home is reached as the navigation controller's child, settings as the presented screen.
    EXPECT_EQ(only(log, "home.viewWillTransition"), (std::vector<std::string>{"home.viewWillTransitionToSize 844x390"}));
    EXPECT_EQ(only(log, "settings.viewWillTransition"),
              (std::vector<std::string>{"settings.viewWillTransitionToSize 844x390"}));
    EXPECT_EQ(home->view()->frame(), CGRect(0, 0, 844, 390));
    EXPECT_EQ(settings->view()->frame(), CGRect(0, 0, 844, 390));
}

TEST_F(ViewControllerTest, ChildContainmentTellsTheChildAndFindsContainers) {
    auto parent = std::make_shared<RecordingController>(log, "parent");
    auto child = std::make_shared<RecordingController>(log, "child");
    // Adding the child sends willMoveToParent itself; the matching didMove call below is the
    // caller's job.
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(child->parentViewController(), parent);
    ASSERT_EQ(parent->children().size(), 1u);

    // Removal mirrors adding: the caller sends willMove with no parent and
    // removeFromParentViewController sends the did call.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    // Six entries: loadView and viewDidLoad from reading child->view(), plus the four move calls.
    EXPECT_EQ(only(log, "child.").size(), 6u);
    EXPECT_EQ(only(log, "child.willMove"), (std::vector<std::string>{"child.willMoveToParent", "child.willMoveToNoParent"}));
    EXPECT_EQ(only(log, "child.didMove"), (std::vector<std::string>{"child.didMoveToParent", "child.didMoveToNoParent"}));

    auto tabs = std::make_shared<UITabBarController>();
    // The navigation controller wraps the tab bar, so the child finds both by walking up its
    // parents.
    auto navigation = std::make_shared<UINavigationController>(tabs);
    tabs->setViewControllers({child}, false);
    EXPECT_EQ(child->tabBarController(), tabs);
    EXPECT_EQ(child->navigationController(), navigation);
    // parent sits in no container, so the search up from it finds none.
    EXPECT_EQ(parent->navigationController(), nullptr);
}

TEST_F(ViewControllerTest, ParentReleasedBeforeChildLeavesNoDanglingLink) {
    auto child = std::make_shared<UIViewController>();
    {
        auto parent = std::make_shared<UIViewController>();
        // The child's link to its parent does not keep the parent alive; once the block ends it
        // reads as null.
        parent->addChildViewController(child);
    }
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(child->navigationController(), nullptr);
}

TEST_F(ViewControllerTest, WindowStyleOverrideWinsOverTheSystemStyle) {
    UIScreen::main().setSystemUserInterfaceStyle(UIUserInterfaceStyle::Dark);
    auto window = std::make_shared<UIWindow>();
    auto home = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(home);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Without an override the screen's Dark style reaches the controller inside the navigation
    // stack.
    EXPECT_EQ(home->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::Dark);

    // An override on the window wins over the system style for the window, the controller below
    // it, its view and a sheet it presents.
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::Light);
    EXPECT_EQ(window->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::Light);
    EXPECT_EQ(home->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::Light);
    EXPECT_EQ(home->view()->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::Light);

    auto sheet = std::make_shared<UIViewController>();
    home->presentViewController(sheet, false);
    EXPECT_EQ(sheet->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::Light);
}

TEST_F(ViewControllerTest, NavigationStackAppearanceAndBar) {
    auto window = std::make_shared<UIWindow>();
    // With a 47-point top inset the root's view starts 91 points down, leaving 844 - 91 = 753
    // points of height.
    window->setSafeAreaInsets({47, 0, 34, 0});
    auto root = std::make_shared<RecordingController>(log, "root");
    auto detail = std::make_shared<RecordingController>(log, "detail");
    auto navigation = std::make_shared<UINavigationController>(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_EQ(root->view()->frame(), CGRect(0, 91, 390, 753));  // below the bar

    navigation->setNavigationBarHidden(true, true);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The animated flag is recorded at once; the frame change only shows up after drain.
    EXPECT_TRUE(navigation->lastBarChangeAnimated());
    drain();
    EXPECT_EQ(root->view()->frame(), CGRect(0, 0, 390, 844));

    log.clear();
    navigation->pushViewController(detail, true);
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(detail->isVisible());
    // The covered root's view leaves the hierarchy while detail is on top.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(navigation->popViewController(true), detail);
    EXPECT_EQ(navigation->popViewController(true), nullptr);  // the root stays
    EXPECT_TRUE(root->isVisible());
    // Pushing logs root's disappearance, popping logs its reappearance with a layout pass in
    // between.
    EXPECT_EQ(only(log, "root.view"),
              (std::vector<std::string>{"root.viewWillDisappear", "root.viewDidDisappear", "root.viewWillAppear",
                                        "root.viewWillLayoutSubviews", "root.viewDidLayoutSubviews", "root.viewDidAppear"}));
}

// Launch order ---------------------------------------------------------------------------------

struct Launch {
    std::vector<std::string>& log;
    std::shared_ptr<UIWindow> window;
};

// App delegate that only logs "didFinishLaunching", so the launch test can find where launching
// ends in the log.
class RecordingAppDelegate : public UIApplicationDelegate {
public:
    explicit RecordingAppDelegate(std::vector<std::string>& log) : log_(log) {}
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const LaunchOptions&) override {
        log_.push_back("didFinishLaunching");
        return true;
    }

private:
    std::vector<std::string>& log_;
};

// Scene delegate that builds a key window with a recording root when its scene connects, and logs
// each activation change by name.
class RecordingSceneDelegate : public UIWindowSceneDelegate {
public:
    explicit RecordingSceneDelegate(std::vector<std::string>& log) : log_(log) {}
    std::shared_ptr<UIWindow> window;

    void sceneWillConnectToSessionOptions(const std::shared_ptr<UIScene>& scene, const UISceneSession&,
                                          const UISceneConnectionOptions&) override {
        log_.push_back("willConnect");
        auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
        // A failed ASSERT here returns from this callback only, leaving window unset.
        ASSERT_TRUE(windowScene);
        // The window is tied to the connecting scene, which is how the scene lists it among its
        // windows.
        window = std::make_shared<UIWindow>(windowScene);
        window->setRootViewController(std::make_shared<RecordingController>(log_, "root"));
        window->makeKeyAndVisible();
    }
    void sceneWillEnterForeground(const std::shared_ptr<UIScene>&) override { log_.push_back("willEnterForeground"); }
    void sceneDidBecomeActive(const std::shared_ptr<UIScene>&) override { log_.push_back("didBecomeActive"); }
    void sceneWillResignActive(const std::shared_ptr<UIScene>&) override { log_.push_back("willResignActive"); }
    void sceneDidEnterBackground(const std::shared_ptr<UIScene>&) override { log_.push_back("didEnterBackground"); }

private:
    std::vector<std::string>& log_;
};

TEST_F(ViewControllerTest, LaunchFinishesBeforeTheSceneConnectsAndBecomesActive) {
    std::shared_ptr<RecordingSceneDelegate> sceneDelegate;
    // No command-line arguments; the lambda is the scene delegate factory and keeps its result in
    // sceneDelegate for the checks below.
    const int status = UIApplicationMain(0, nullptr, std::make_shared<RecordingAppDelegate>(log), [&] {
        sceneDelegate = std::make_shared<RecordingSceneDelegate>(log);
        return sceneDelegate;
    });
    EXPECT_EQ(status, 0);
    // Only these two entries start with "did", and launching finishes before the scene becomes
    // active.
    EXPECT_EQ(only(log, "did"), (std::vector<std::string>{"didFinishLaunching", "didBecomeActive"}));
    EXPECT_EQ(log.front(), "didFinishLaunching");
    // The scene connects right after launching; the root controller's logged events come after it.
    EXPECT_EQ(log[1], "willConnect");
    EXPECT_EQ(log.back(), "didBecomeActive");

    auto& app = UIApplication::shared();
    ASSERT_EQ(app.connectedScenes().size(), 1u);
    auto scene = std::dynamic_pointer_cast<UIWindowScene>(app.connectedScenes().front());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->activationState(), UISceneActivationState::ForegroundActive);
    EXPECT_EQ(scene->windows(), std::vector<std::shared_ptr<UIWindow>>{sceneDelegate->window});
    EXPECT_EQ(app.keyWindow(), sceneDelegate->window);
    EXPECT_EQ(sceneDelegate->window->windowScene(), scene);

    log.clear();
    // Going from foreground active straight to background reports resigning active first, then
    // entering the background.
    scene->setActivationState(UISceneActivationState::Background);
    EXPECT_EQ(log, (std::vector<std::string>{"willResignActive", "didEnterBackground"}));
}

TEST_F(ViewControllerTest, OpeningURLsIsRecordedAndHandlersDecide) {
    auto& app = UIApplication::shared();
    bool opened = false;
    // On a fresh application the settings URL opens: the completion gets true and the string is
    // recorded as "app-settings:".
    app.openURL(UIApplication::openSettingsURLString, [&](bool ok) { opened = ok; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"app-settings:"});

    // With this handler, canOpenURL accepts only strings that begin with "https:".
    app.setURLHandlers([](const std::string& url) { return url.rfind("https:", 0) == 0; }, nullptr);
    EXPECT_FALSE(app.canOpenURL("itms-apps://apps.example/app/id1"));
    EXPECT_TRUE(app.canOpenURL("https://example.org"));
}

}  // namespace
}  // namespace uikit_test
