/*
 * Tests the storyboard loader, which builds controllers and views from a folder that holds one
 * JSON file per scene and resolves class names through a ClassRegistry of test subclasses. SetUp
 * writes the scenes into a temporary Main.storyboard folder and a Colors.json into a second
 * temporary folder, points the main bundle at that second folder, then opens the storyboard.
 * TearDown resets the bundle. The test classes record outlets and inspectable keys, so the tests
 * can check timing: attributes are applied in file order before awakeFromNib, and outlets are set
 * before viewDidLoad. Broken input is checked through console messages and null results.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include <fstream>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UITableView.h"
#include "tests/support/TempDir.h"

namespace uikit_test {
namespace {

// A view with two inspectable keys of its own, recording the order they were set in.
class StyledView : public UIView {
public:
    // Each key the view accepted, in the order they were set. A repeated key appears once per time
    // it was set.
    std::vector<std::string> sets;
    // A copy of `sets` taken at awakeFromNib. It shows whether every attribute was applied before
    // the view woke.
    std::vector<std::string> setsAtAwake;
    // Returning false tells the loader the key was not taken. Unknown keys go to UIView's handler,
    // and the misspelled "cornerRadiu" ends up as a console failure.
    bool setInspectable(const std::string& key, const AttributeValue& value) override {
        if (key == "cornerRadius") {
            auto radius = value.asDouble();
            // A cornerRadius value that is not a number is refused and not recorded.
            if (!radius) return false;
            layer()->setCornerRadius(*radius);
        } else if (key == "borderColor") {
            layer()->setBorderColor(value.asColor());
        } else {
            return UIView::setInspectable(key, value);
        }
        // Reached only when the key was applied, so a refused value never appears in `sets`.
        sets.push_back(key);
        return true;
    }
    void awakeFromNib() override { setsAtAwake = sets; }
};

class OutletScreen : public UIViewController {
public:
    // Weak outlets: the view hierarchy owns the subviews, and the screen only observes them.
    std::weak_ptr<StyledView> box;
    std::weak_ptr<UILabel> titleLabel;
    bool outletsSetAtLoad = false;
    std::optional<UIModalPresentationStyle> styleAtAwake;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIView>& view) override {
        // The comma expression assigns first and then returns true. A view of another class casts
        // to null, but the name is still reported as handled.
        if (name == "box") return (box = std::dynamic_pointer_cast<StyledView>(view)), true;
        if (name == "title") return (titleLabel = std::dynamic_pointer_cast<UILabel>(view)), true;
        // Unhandled names, such as the scene's "subtitle", go to the base class. The test expects
        // the key value coding message in the console for them.
        return UIViewController::setOutlet(name, view);
    }
    // Records the style at awake, which shows that scene attributes are applied before
    // awakeFromNib.
    void awakeFromNib() override { styleAtAwake = modalPresentationStyle(); }
    // True only when both outlets were connected before viewDidLoad ran.
    void viewDidLoad() override { outletsSetAtLoad = !box.expired() && !titleLabel.expired(); }
};

class SettingCell : public UITableViewCell {
public:
    std::weak_ptr<UILabel> settingTitle;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIView>& view) override {
        if (name == "settingTitle") return (settingTitle = std::dynamic_pointer_cast<UILabel>(view)), true;
        return UITableViewCell::setOutlet(name, view);
    }
};

class SettingsScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    std::weak_ptr<UITableView> settingTable;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIView>& view) override {
        if (name == "settingTable") return (settingTable = std::dynamic_pointer_cast<UITableView>(view)), true;
        return UIViewController::setOutlet(name, view);
    }
    // Every section reports 3 rows.
    std::int64_t tableViewNumberOfRowsInSection(UITableView&, std::int64_t) override { return 3; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const IndexPath& path) override {
        // The reuse identifier must match the prototype's "reuseIdentifier". If the dequeued cell
        // is not a SettingCell, the cast gives null and no title is set.
        auto cell = std::dynamic_pointer_cast<SettingCell>(table.dequeueReusableCell("settingCell", path));
        // Row 2 gets "Row 2", which the prototype test reads back.
        if (auto title = cell ? cell->settingTitle.lock() : nullptr) title->setText("Row " + std::to_string(path.row()));
        return cell;
    }
};

class StoryboardTest : public UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        registry = std::make_shared<ClassRegistry>();
        // A scene's "class" names a registry entry. Here both the HomeWVC scene and the "HomeWVC"
        // entry map to OutletScreen.
        registry->addController<OutletScreen>("HomeWVC");
        registry->addController<SettingsScreen>("SettingsViewController");
        registry->addView<StyledView>("StandardView");
        registry->addView<SettingCell>("settingCell");
        // The storyboard is a directory. Each scene is <identifier>.json inside it, and Main.json
        // names the initial controller.
        folder = dir.path() / "Main.storyboard";
        std::filesystem::create_directories(folder);
        write("Main", R"({"initialViewController": "tabBarVC"})");
        // "Nowhere" has no file, so the tab bar is expected to drop it and keep two tabs.
        write("tabBarVC", R"({"class": "UITabBarController", "viewControllers": ["HomeWVC", "Tab2WVC", "Nowhere"]})");
        write("Tab2WVC", R"({"class": "UIViewController", "tabBarItem": {"title": "Explore", "image": "tab2"}})");
        write("root", R"({"class": "UINavigationController", "rootViewController": "HomeWVC",
                          "attributes": [{"key": "navigationBarHidden", "value": true}]})");
        // cornerRadius is set twice, 8 and then 12, around a misspelled key. The "subtitle" outlet
        // is one the screen does not handle, and "NoSuchView" is a class not in the registry.
        write("HomeWVC", R"({
            "class": "HomeWVC",
            "attributes": [{"key": "modalPresentationStyle", "value": "overFullScreen"}],
            "tabBarItem": {"title": "Home"},
            "view": {"class": "UIView", "attributes": [{"key": "backgroundColor", "value": {"namedColor": "backgroundColor1"}}],
                     "subviews": [
                {"class": "StandardView", "frame": [10, 20, 120, 40], "outlet": "box",
                 "autoresizing": ["flexibleWidth"],
                 "attributes": [{"key": "cornerRadius", "value": 8},
                                {"key": "cornerRadiu", "value": 3},
                                {"key": "borderColor", "value": {"color": "#FF0000"}},
                                {"key": "cornerRadius", "value": 12}]},
                {"class": "UILabel", "outlet": "title", "attributes": [{"key": "text", "value": "Hello"}]},
                {"class": "UILabel", "outlet": "subtitle"},
                {"class": "NoSuchView"}
            ]}})");
        // "owner" wires the table's data source and delegate to the controller itself. The
        // prototype cell carries its own label outlet.
        write("SettingsViewController", R"({
            "class": "SettingsViewController",
            "view": {"subviews": [
                {"class": "UITableView", "frame": [0, 0, 320, 400], "outlet": "settingTable",
                 "dataSource": "owner", "delegate": "owner",
                 "attributes": [{"key": "rowHeight", "value": 60}],
                 "prototypes": [{"class": "settingCell", "reuseIdentifier": "settingCell", "frame": [0, 0, 320, 60],
                                 "subviews": [{"class": "UILabel", "outlet": "settingTitle", "frame": [10, 10, 200, 20]}]}]}
            ]}})");
        // Failure scenes: invalid JSON, a frame with only two numbers, an unregistered controller
        // class, a navigation controller that names itself as root, and a tab bar that lists
        // itself three times.
        write("broken", "{ not json");
        write("badView", R"({"view": {"frame": [1, 2]}})");
        write("unknown", R"({"class": "NoSuchController"})");
        write("loopA", R"({"class": "UINavigationController", "rootViewController": "loopA"})");
        write("loopTabs", R"({"class": "UITabBarController", "viewControllers": ["loopTabs", "loopTabs", "loopTabs"]})");
        // Builds a chain deep0 → deep1 → … → deep19, where deep19 names a deep20 that has no file,
        // so loading it passes through the depth limit.
        for (int i = 0; i < 20; ++i) {
            write("deep" + std::to_string(i),
                  R"({"class": "UINavigationController", "rootViewController": "deep)" + std::to_string(i + 1) + R"("})");
        }

        // Named colors are looked up in this file, so "backgroundColor1" resolves to this hex
        // value.
        std::ofstream(resourcesDir.path() / "Colors.json") << R"({"backgroundColor1": "#102030"})";
        // The bundle points only at resourcesDir and not at `dir`, so Storyboard::named("Main")
        // finds nothing until the last test repoints it.
        platform::foundation::Bundle::configureMain("com.example.test", resourcesDir.path());
        storyboard = Storyboard::open(folder, registry);
        ASSERT_NE(storyboard, nullptr);
    }
    void TearDown() override {
        // Clears the identifier and path, so later tests don't see this test's bundle.
        platform::foundation::Bundle::configureMain(std::nullopt, {});
        UIKitTest::TearDown();
    }
    void write(const std::string& identifier, const std::string& text) {
        std::ofstream(folder / (identifier + ".json")) << text;
    }

    pravix::test::TempDir dir;
    pravix::test::TempDir resourcesDir;
    std::filesystem::path folder;
    std::shared_ptr<ClassRegistry> registry;
    std::shared_ptr<Storyboard> storyboard;
};

TEST_F(StoryboardTest, SceneViewLoadsWithOutletsAndAttributesInFileOrderBeforeViewDidLoad) {
    // Instantiating applies scene attributes and the tab bar item, but does not load the view yet.
    auto home = storyboard->instantiate<OutletScreen>("HomeWVC");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->styleAtAwake, UIModalPresentationStyle::OverFullScreen);
    EXPECT_EQ(home->tabBarItem().title, "Home");
    EXPECT_EQ(home->storyboard(), storyboard);
    EXPECT_FALSE(home->isViewLoaded());

    home->loadViewIfNeeded();
    EXPECT_TRUE(home->outletsSetAtLoad);
    auto box = home->box.lock();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->frame(), CGRect(10, 20, 120, 40));
    EXPECT_EQ(box->autoresizingMask(), UIViewAutoresizing::FlexibleWidth);
    EXPECT_EQ(box->superview(), home->view());
    // The unknown key is skipped; the keys after it are still set, in order.
    EXPECT_EQ(box->sets, (std::vector<std::string>{"cornerRadius", "borderColor", "cornerRadius"}));
    EXPECT_EQ(box->setsAtAwake, box->sets);
    // The last cornerRadius in the file wins: 8 is set first and then replaced by 12.
    EXPECT_EQ(box->layer()->cornerRadius(), 12);
    EXPECT_EQ(box->layer()->borderColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(home->titleLabel.lock()->text(), "Hello");
    // Each pair of hex digits is divided by 255. For example, 10 is 16 and gives 16/255.
    EXPECT_EQ(home->view()->backgroundColor(), Color(16.0 / 255, 32.0 / 255, 48.0 / 255, 1));
    // The root view's scene gives no frame, so the view takes the main screen's bounds.
    EXPECT_EQ(home->view()->frame(), UIScreen::main().bounds());

    EXPECT_TRUE(consoleHas("Failed to set (cornerRadiu) user defined inspected property on (StyledView)"));
    EXPECT_TRUE(consoleHas("this class is not key value coding-compliant for the key subtitle."));
    EXPECT_TRUE(consoleHas("Unknown class NoSuchView in Interface Builder file."));
    // Four subviews: box, title, subtitle, and NoSuchView turned into a plain view.
    EXPECT_EQ(home->view()->subviews().size(), 4u);  // the unknown class became a plain view
}

TEST_F(StoryboardTest, KeysThatAnExtensionAddsToAClassAreTakenWhereTheClassRefusesThem) {
    std::vector<std::string> seen;
    // The extension only handles shoutColor for UILabel. It takes only color values and records
    // the label's text at the moment it runs.
    registry->addInspectableExtension<UILabel>("shoutColor", [&seen](UILabel& label, const AttributeValue& value) {
        const auto color = value.asColor();
        if (!color) return false;
        label.setTextColor(*color);
        seen.push_back(*label.text());
        return true;
    });
    // The first label sets its text before shoutColor, so the extension sees "first". The second
    // label passes a string, which the extension refuses. The third view is a UIView, which the
    // extension does not cover.
    write("extended", R"({"class": "UIViewController", "view": {"subviews": [
        {"class": "UILabel", "attributes": [{"key": "text", "value": "first"}, {"key": "shoutColor", "value": {"color": "#00FF00"}}]},
        {"class": "UILabel", "attributes": [{"key": "shoutColor", "value": "loud"}]},
        {"class": "UIView", "attributes": [{"key": "shoutColor", "value": {"color": "#00FF00"}}]}
    ]}})");
    auto screen = storyboard->instantiateViewController("extended");
    ASSERT_NE(screen, nullptr);
    const auto views = screen->view()->subviews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views[0])->textColor(), Color(0, 1, 0, 1));
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    EXPECT_TRUE(consoleHas("Failed to set (shoutColor) user defined inspected property on (UILabel)"))
        << "a value the extension does not take";
    EXPECT_TRUE(consoleHas("Failed to set (shoutColor) user defined inspected property on (UIView)"))
        << "a class the extension does not extend";
}

TEST_F(StoryboardTest, ContainersGetTheirChildScenes) {
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(storyboard->instantiateInitialViewController());
    ASSERT_NE(tabs, nullptr);
    // "Nowhere" is dropped, leaving HomeWVC and Tab2WVC in file order.
    ASSERT_EQ(tabs->viewControllers().size(), 2u);  // the missing scene is left out
    EXPECT_NE(std::dynamic_pointer_cast<OutletScreen>(tabs->viewControllers()[0]), nullptr);
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem().title, "Explore");
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem().imageName, "tab2");
    EXPECT_TRUE(consoleHas("doesn't contain a view controller with identifier 'Nowhere'"));

    auto navigation = storyboard->instantiate<UINavigationController>("root");
    ASSERT_NE(navigation, nullptr);
    // The navigationBarHidden attribute is applied to the container itself.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_NE(std::dynamic_pointer_cast<OutletScreen>(navigation->topViewController()), nullptr);

    // Every instantiation is a new controller.
    EXPECT_NE(storyboard->instantiateViewController("HomeWVC"), storyboard->instantiateViewController("HomeWVC"));
}

TEST_F(StoryboardTest, PrototypeCellsAreLoadedPerCellWithTheirOwnOutlets) {
    auto settings = storyboard->instantiate<SettingsScreen>("SettingsViewController");
    ASSERT_NE(settings, nullptr);
    settings->loadViewIfNeeded();
    auto table = settings->settingTable.lock();
    ASSERT_NE(table, nullptr);
    // "owner" resolves to the controller, which serves as both data source and delegate.
    EXPECT_EQ(table->dataSource(), std::static_pointer_cast<UITableViewDataSource>(settings));
    EXPECT_EQ(table->delegate(), std::static_pointer_cast<UITableViewDelegate>(settings));
    EXPECT_EQ(table->rowHeight(), 60);

    table->reloadData();
    ASSERT_EQ(table->visibleCells().size(), 3u);
    auto first = std::dynamic_pointer_cast<SettingCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    auto third = std::dynamic_pointer_cast<SettingCell>(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    ASSERT_TRUE(first && third);
    // Each cell is built from the prototype separately, so each one gets its own label.
    EXPECT_NE(first->settingTitle.lock(), third->settingTitle.lock());
    EXPECT_EQ(third->settingTitle.lock()->text(), "Row 2");
    EXPECT_EQ(third->settingTitle.lock()->superview(), third->contentView());
    // The y value is row index × rowHeight: 2 × 60 = 120.
    EXPECT_EQ(third->frame(), CGRect(0, 120, 320, 60));
}

TEST_F(StoryboardTest, MissingBrokenOrLoopingScenesGiveNothing) {
    struct Case {
        const char* identifier;
        const char* consoleText;
    };
    // "../Main" is reported with the same missing-scene message as an unknown identifier.
    for (const Case& c : {Case{"NoSuchScene", "doesn't contain a view controller with identifier 'NoSuchScene'"},
                          Case{"../Main", "doesn't contain a view controller with identifier '../Main'"},
                          Case{"broken", "broken.json is not valid JSON"},
                          Case{"badView", "\"frame\" must be [x, y, width, height]"}}) {
        EXPECT_EQ(storyboard->instantiateViewController(c.identifier), nullptr) << c.identifier;
        EXPECT_TRUE(consoleHas(c.consoleText)) << c.identifier;
    }
    // An unregistered controller class still produces a controller, and the console reports the
    // class.
    auto unknown = storyboard->instantiateViewController("unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(consoleHas("Unknown class NoSuchController in Interface Builder file."));
    // The self-reference is cut off and reported, and a controller is still returned.
    EXPECT_NE(storyboard->instantiateViewController("loopA"), nullptr);  // cut off, not endless
    EXPECT_TRUE(consoleHas("scenes name each other in a loop at 'loopA'"));
    // A scene listing itself among several tabs is cut off at once, not made again for each tab
    // down to the depth limit (3^16 controllers).
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(storyboard->instantiateViewController("loopTabs"));
    ASSERT_NE(tabs, nullptr);
    // Every self-listed tab is cut off, so the tab bar ends up with no children.
    EXPECT_TRUE(tabs->viewControllers().empty());
    EXPECT_NE(storyboard->instantiateViewController("deep0"), nullptr);
    // The chain stops and is reported at deep17, before reaching deep20, which does not exist.
    EXPECT_TRUE(consoleHas("scenes nest too deeply at 'deep17'"));
    // A storyboard folder that does not exist gives null.
    EXPECT_EQ(Storyboard::open(dir.path() / "Other.storyboard", registry), nullptr);
    EXPECT_EQ(Storyboard::named("Main", registry), nullptr);  // not among the bundle's resources
    // Pointing the bundle at `dir`, which holds Main.storyboard, makes the same lookup succeed.
    platform::foundation::Bundle::configureMain("com.example.test", dir.path());
    ASSERT_NE(Storyboard::named("Main", registry), nullptr);
    EXPECT_NE(Storyboard::named("Main", registry)->instantiateInitialViewController(), nullptr);
}

}  // namespace
}  // namespace uikit_test
