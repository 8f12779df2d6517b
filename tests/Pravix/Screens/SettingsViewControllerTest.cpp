/*
 * Tests the settings screen built from the app's own storyboard: which rows each variant shows,
 * row heights and cell looks, separators, margins from the safe area and screen size, layout
 * constraints, translated titles, and what a tap on each row opens or presents. The fixture copies
 * the storyboard, images and colours from the source tree into a temporary resource folder, writes
 * an Info.json, points the main bundle at that folder for a variant and registers the view
 * classes. It also routes the onboarding base URL to a local test server that answers the language
 * grid, then launches into a key window whose root presents the screen. The main queue runs on a
 * virtual clock, so queued reloads, presentations and layout passes happen only when a test drains
 * or advances it.
 */
#include "Pravix/Screens/SettingsViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Screens/OnboardData.h"
#include "Pravix/Screens/SettingsCell.h"
#include "Pravix/Screens/SettingsVersionCell.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Views/ScreenSizeBucket.h"
#include "Pravix/Views/ViewKitClasses.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/PreferencesViewController.h"
#include "Pravix/WebScreens/WebScreenClasses.h"
#include "tests/support/KeyWindowMaker.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::UserDefaults;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using platform::localization::LanguageSwitcher;
using uikit::IndexPath;

// Default variant for every test; the rows it shows are the full list in variantCases.
constexpr const char* imageVariant = "com.dovrel.tessaly";

using WindowMaker = pravix::test::KeyWindowMaker;

// The settings screen from the app's own storyboard, presented over an empty root in a key window
// of a phone whose screen is 390 x 844 points at 3x.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared singletons are reset before anything loads, so nothing a previous test stored,
        // queued or presented can change this screen.
        MainQueue::shared().reset(ClockMode::Virtual);
        UserDefaults::configureVolatile();
        uikit::UIApplication::shared().reset();
        LanguageSwitcher::shared().reset();
        OnboardData::shared() = OnboardData();
        foundation::Device::current().reset();
        foundation::Device::current().setMainScreen({390, 844, 3});
        forgetRecipeVariant();

        // The source tree location must come from the environment; without it the assertion stops
        // SetUp and the test body does not run.
        const char* source = std::getenv("PRAVIX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const auto appResources = std::filesystem::path(source) / "Pravix/Resources";
        std::filesystem::copy(appResources / "Main.storyboard", resources_.path() / "Main.storyboard");
        std::filesystem::copy(appResources / "Images", resources_.path() / "Images");
        std::filesystem::copy_file(appResources / "Colors.json", resources_.path() / "Colors.json");
        // The display name, short version and build written here reappear as the alert title, the
        // share text and the version row's "2.4(31)".
        writeFile("Info.json",
                  R"({"CFBundleDisplayName": "Pravix Test", "CFBundleShortVersionString": "2.4", "CFBundleVersion": "31"})");
        // Runs after the files are in place, because it points the main bundle at the resource
        // folder.
        useVariant(imageVariant);
        auto registry = uikit::ClassRegistry::shared();
        registerWebScreenClasses(*registry);
        registerViewKitClasses(*registry);

        AppConfig config;
        // The language picker's request goes to this server, whose route answers with a single
        // French entry, so a test can tell that answer from a stored list.
        config.onboardingBaseURL = server_.baseURL();
        setAppConfig(config);
        server_.route("/QORV/grid.php",
                      platform::net::TestResponse::json(200, R"({"languages":[{"code":"fr","name":"Français"}]})"));
        // The launch takes its window from windowMaker_, whose key window's root controller
        // presents the screen in each test.
        uikit::UIApplication::shared().launch(nullptr, [this] { return windowMaker_; });
        root_ = windowMaker_->window->rootViewController();
    }

    void TearDown() override {
        // The presented screen is dismissed and its queued work drained before the shared objects
        // are reset beneath it.
        if (root_) {
            root_->dismissViewController(false);
            MainQueue::shared().drain();
        }
        setAppConfig(AppConfig{});
        uikit::UIApplication::shared().reset();
        LanguageSwitcher::shared().reset();
        foundation::Bundle::configureMain(std::nullopt, {});
        foundation::Device::current().reset();
        forgetRecipeVariant();
        MainQueue::shared().reset(ClockMode::Virtual);
    }

    void writeFile(const std::string& relative, const std::string& contents) {
        const auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << contents;
    }

    void useVariant(const std::string& variant) {
        foundation::Bundle::configureMain(variant, resources_.path());
        forgetRecipeVariant();
    }

    // Instantiates the screen from the "Main" storyboard and presents it without animation over
    // the root. The drain lets the queued first reload fill the list before the caller reads it.
    // On a failed instantiation it records a failure and returns null.
    std::shared_ptr<SettingsViewController> present() {
        auto settings = uikit::Storyboard::named("Main")->instantiate<SettingsViewController>("SettingsViewController");
        EXPECT_TRUE(settings);
        if (!settings) return nullptr;
        root_->presentViewController(settings, false);
        MainQueue::shared().drain();
        return settings;
    }

    static std::shared_ptr<uikit::UITableView> table(const SettingsViewController& settings) {
        return settings.settingTable.lock();
    }

    // Gives null for a cell that is not a settingCell, such as the version row's settingCell2.
    static std::shared_ptr<settingCell> rowCell(const SettingsViewController& settings, std::int64_t row) {
        return std::dynamic_pointer_cast<settingCell>(table(settings)->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    }

    // What the list shows, top to bottom: row titles, "spacer" and "version"; rows of no height are
    // left out.
    static std::vector<std::string> shownRows(const SettingsViewController& settings) {
        std::vector<std::string> rows;
        const auto list = table(settings);
        for (std::int64_t row = 0; row < list->numberOfRowsInSection(0); ++row) {
            // Hidden items keep their index in the list but have zero height, so this check is
            // what leaves them out.
            if (list->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height() == 0) continue;
            const auto cell = list->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
            if (std::dynamic_pointer_cast<settingCell2>(cell)) {
                rows.push_back("version");
            } else if (auto item = std::dynamic_pointer_cast<settingCell>(cell)) {
                const auto title = item->settingTitle.lock();
                // A spacer is a settingCell whose title is hidden; "?" marks an item title with no
                // text.
                rows.push_back(title->isHidden() ? "spacer" : title->text().value_or("?"));
            } else {
                rows.push_back("no cell");
            }
        }
        return rows;
    }

    // Selects the row as a user would, then drains so that the presentation or URL opening the tap
    // queues has happened.
    void tap(SettingsViewController& settings, std::int64_t row) {
        table(settings)->userSelectRowAtIndexPath(IndexPath::forRow(row, 0));
        MainQueue::shared().drain();
    }

    static bool consoleHas(const foundation::ConsoleCapture& console, const std::string& part) {
        for (const auto& line : console.lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    test::TempDir resources_;
    platform::net::TestServer server_;
    std::shared_ptr<WindowMaker> windowMaker_ = std::make_shared<WindowMaker>();
    std::shared_ptr<uikit::UIViewController> root_;
};

// Row indices of the row table.
enum Row : std::int64_t {
    // Fifteen indices, 0 to 14, one per row of the full row table.
    myPlan, preferences, appearance, audioPreferences, language, spacer1, spacer2, rateUs, tellAFriend, spacer3,
    termsOfUse, privacyPolicy, sources, deactivateAccount, versionRow
};

struct VariantCase {
    const char* variant;
    std::vector<std::string> rows;
    // Rows in section 0, counting the zero-height ones.
    std::int64_t rowCount;
};

// Lets gtest print a parameter as its variant string instead of its raw bytes.
void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.variant; }

// Ten of the fifteen rows are shown; My plan, Appearance, Audio preferences, Sources and
// Deactivate account take no height.
const std::vector<std::string> fullList = {"Preferences",  "Language",       "spacer", "spacer", "Rate us",
                                           "Tell a friend", "spacer",        "Terms of use", "Privacy policy",
                                           "version"};

// Besides the default, four variants show the full list; "halbrin" lacks Language, and "fenwoth"
// lacks Rate us and the version row and so has 14 rows.
const VariantCase variantCases[] = {
    {"com.dovrel.tessaly", fullList, 15},
    {"com.dovrel.ebbrand", fullList, 15},
    {"com.dovrel.glasfen", fullList, 15},
    {"com.dovrel.ruxmoor", fullList, 15},
    {"com.dovrel.nivomar", fullList, 15},
    {"com.dovrel.halbrin",
     {"Preferences", "spacer", "spacer", "Rate us", "Tell a friend", "spacer", "Terms of use", "Privacy policy", "version"},
     15},
    {"com.dovrel.fenwoth",
     {"Preferences", "Language", "spacer", "spacer", "Tell a friend", "spacer", "Terms of use", "Privacy policy"},
     14},
};

class SettingsRows : public SettingsScreenTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(SettingsRows, ShowTheVariantsRowsInOrderAndHiddenRowsTakeNoHeight) {
    useVariant(GetParam().variant);
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto list = table(*settings);
    // The second section has no rows; it exists for its footer.
    EXPECT_EQ(list->numberOfSections(), 2);
    EXPECT_EQ(list->numberOfRowsInSection(0), GetParam().rowCount);
    EXPECT_EQ(list->numberOfRowsInSection(1), 0);
    EXPECT_EQ(shownRows(*settings), GetParam().rows);
    // These five rows exist for every variant but stay at zero height.
    for (const Row hidden : {myPlan, appearance, audioPreferences, sources, deactivateAccount}) {
        EXPECT_EQ(list->rectForRowAtIndexPath(IndexPath::forRow(hidden, 0)).height(), 0) << hidden;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SettingsRows, ::testing::ValuesIn(variantCases),
                         [](const ::testing::TestParamInfo<VariantCase>& param) {
                             const std::string variant = param.param.variant;
                             // The test name uses the text after the last dot of the variant.
                             return variant.substr(variant.rfind('.') + 1);
                         });

TEST_F(SettingsScreenTest, RowsTakeTheirLookFromTheItem) {
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto list = table(*settings);
    // Item rows use the list's estimated height, while a spacer is a fixed 25 points on a phone.
    EXPECT_EQ(list->rectForRowAtIndexPath(IndexPath::forRow(preferences, 0)).height(), list->estimatedRowHeight());
    EXPECT_EQ(list->rectForRowAtIndexPath(IndexPath::forRow(spacer1, 0)).height(), 25);
    EXPECT_EQ(list->rectForRowAtIndexPath(IndexPath::forRow(versionRow, 0)).height(), list->estimatedRowHeight());

    const auto row = rowCell(*settings, preferences);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->backgroundColor(), backgroundColor1());
    EXPECT_EQ(row->iconBack.lock()->backgroundColor(), uikit::UIColor::black());
    const auto icon = row->icon.lock()->image();
    ASSERT_TRUE(icon) << "the icon is among the resources";
    // A 60-pixel-wide image at scale 3 gives the 20-point icon.
    EXPECT_EQ(icon->scale(), 3) << "drawn for the 3x screen";
    EXPECT_EQ(icon->pixelWidth(), 60);
    EXPECT_EQ(icon->size(), (uikit::CGSize{20, 20}));
    EXPECT_FALSE(row->rightArrow.lock()->isHidden());
    EXPECT_TRUE(row->rightArrow.lock()->image());

    const auto blank = rowCell(*settings, spacer1);
    ASSERT_TRUE(blank);
    // A spacer uses the second background colour, hides all its parts and shows only the
    // full-width bottom line.
    EXPECT_EQ(blank->backgroundColor(), backgroundColor2());
    for (const auto& part : {std::weak_ptr<uikit::UIView>(blank->icon), std::weak_ptr<uikit::UIView>(blank->iconBack),
                             std::weak_ptr<uikit::UIView>(blank->settingTitle),
                             std::weak_ptr<uikit::UIView>(blank->rightArrow),
                             std::weak_ptr<uikit::UIView>(blank->bottomline1)}) {
        EXPECT_TRUE(part.lock()->isHidden());
    }
    EXPECT_FALSE(blank->bottomline2.lock()->isHidden());

    const auto version = std::dynamic_pointer_cast<settingCell2>(list->cellForRowAtIndexPath(IndexPath::forRow(versionRow, 0)));
    ASSERT_TRUE(version);
    // The short version followed by the build in parentheses, both from Info.json.
    EXPECT_EQ(version->version.lock()->text(), "2.4(31)");

    // The last section shows nothing but a footer in the list's colour, above the home indicator.
    windowMaker_->window->setSafeAreaInsets({47, 0, 34, 0});
    EXPECT_EQ(settings->tableViewHeightForFooterInSection(*list, 0), 0);
    // Only section 1 has a footer: 80 points plus the 34-point bottom inset, which gives 114.
    EXPECT_EQ(settings->tableViewHeightForFooterInSection(*list, 1), 80 + 34);
    EXPECT_EQ(settings->tableViewViewForFooterInSection(*list, 1)->backgroundColor(), list->backgroundColor());
}

TEST_F(SettingsScreenTest, OtherDevicesTakeHalfAgainAsMuchSpace) {
    // A pad idiom makes the spacer 35, the footer 87.5 and the icon top 22.5, against 15 on a
    // phone, and the version row's offsets 35 and 22.5.
    foundation::Device::current().setUserInterfaceIdiom(foundation::UserInterfaceIdiom::Pad);
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto list = table(*settings);
    EXPECT_EQ(list->rectForRowAtIndexPath(IndexPath::forRow(spacer1, 0)).height(), 35);
    EXPECT_EQ(settings->tableViewHeightForFooterInSection(*list, 1), 87.5);
    EXPECT_EQ(rowCell(*settings, preferences)->iconTopConstraint.lock()->constant(), 22.5);
    const auto version = std::dynamic_pointer_cast<settingCell2>(list->cellForRowAtIndexPath(IndexPath::forRow(versionRow, 0)));
    EXPECT_EQ(version->viewTopConstraint.lock()->constant(), 35);
    EXPECT_EQ(version->labelTopConstraint.lock()->constant(), 22.5);
    // The share sheet is a popover that points at the settings screen.
    tap(*settings, tellAFriend);
    const auto sheet = std::dynamic_pointer_cast<uikit::UIActivityViewController>(settings->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->popoverPresentationController());
    // On this device the share sheet needs a popover anchor, and the screen's own view is that
    // anchor.
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView.lock(), settings->view());
}

TEST_F(SettingsScreenTest, SeparatorsCloseEachGroup) {
    struct Case {
        Row row;
        const char* why;
        // Each row shows exactly one of its two bottom lines.
        bool betweenRows;  // bottomline1 shown, bottomline2 hidden; else the other way round
    };
    // bottomline1, which starts after the title, shows only when the next row is a visible item; a
    // hidden next item, a spacer or no next row at all means the full-width bottomline2 instead.
    const std::vector<Case> cases = {
        {preferences, "the next item is hidden", false},
        {rateUs, "the next item is Tell a friend", true},
        {tellAFriend, "the next item is a spacer", false},
        {termsOfUse, "the next item is Privacy policy", true},
        {privacyPolicy, "the next item is hidden", false},
        {deactivateAccount, "the last item", false},
    };
    auto settings = present();
    ASSERT_TRUE(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto cell = rowCell(*settings, c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->bottomline1.lock()->isHidden(), !c.betweenRows);
        EXPECT_EQ(cell->bottomline2.lock()->isHidden(), c.betweenRows);
    }
}

TEST_F(SettingsScreenTest, MarginsFollowTheSafeAreaAndTheScreenSize) {
    // The insets are top, left, bottom, right, so the leading margin is 24 plus 44, which gives
    // 68. With no right inset, the trailing margin stays 24.
    windowMaker_->window->setSafeAreaInsets({0, 44, 21, 0});
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto cell = rowCell(*settings, preferences);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->leading.lock()->constant(), 68);
    EXPECT_EQ(cell->trailing.lock()->constant(), 24);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->iconBack.lock()->frame().minX(), 68) << "the layout uses the distance";
    // 15 is the phone's default icon top distance.
    EXPECT_EQ(cell->iconBack.lock()->frame().minY(), 15);
    EXPECT_EQ(cell->rightArrow.lock()->frame().maxX(), cell->bounds().width() - 24);

    // Without a key window both margins are the bare 24, scaled for the screen.
    foundation::Device::current().setMainScreen({375, 667, 2});
    // Resetting the application removes the key window, so a cell made now has no safe area to
    // add.
    uikit::UIApplication::shared().reset();
    const auto list = table(*settings);
    const auto unkeyed = std::dynamic_pointer_cast<settingCell>(
        settings->tableViewCellForRowAtIndexPath(*list, IndexPath::forRow(preferences, 0)));
    ASSERT_TRUE(unkeyed);
    EXPECT_DOUBLE_EQ(unkeyed->leading.lock()->constant(), screenSizeBucket(24));
    // Both margins equal the bucketed 24, which for a 375 by 667 screen is 21.6.
    EXPECT_DOUBLE_EQ(unkeyed->trailing.lock()->constant(), 21.6);
}

TEST_F(SettingsScreenTest, EachNamedDistanceMovesWhatItNames) {
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto cell = rowCell(*settings, termsOfUse);
    ASSERT_TRUE(cell);
    cell->iconTopConstraint.lock()->setConstant(4);
    cell->leading.lock()->setConstant(30);
    cell->trailing.lock()->setConstant(40);
    // Setting a constant only marks the cell; the drain below runs the layout pass that moves the
    // views.
    EXPECT_TRUE(cell->needsLayout()) << "a change asks for a layout pass";
    MainQueue::shared().drain();
    const auto back = cell->iconBack.lock()->frame();
    EXPECT_EQ(back.origin, (uikit::CGPoint{30, 4}));
    EXPECT_EQ(cell->rightArrow.lock()->frame().maxX(), cell->bounds().width() - 40);
    // The title and the inset separator both start the fixed titleGap after the icon's backdrop,
    // so moving the leading constant moves all three.
    EXPECT_EQ(cell->settingTitle.lock()->frame().minX(), back.maxX() + settingCell::titleGap);
    EXPECT_EQ(cell->bottomline1.lock()->frame().minX(), back.maxX() + settingCell::titleGap);
    EXPECT_EQ(cell->bottomline2.lock()->frame().minX(), 0);

    const auto version = std::dynamic_pointer_cast<settingCell2>(
        table(*settings)->cellForRowAtIndexPath(IndexPath::forRow(versionRow, 0)));
    ASSERT_TRUE(version);
    version->viewTopConstraint.lock()->setConstant(10);
    version->labelTopConstraint.lock()->setConstant(5);
    MainQueue::shared().drain();
    EXPECT_EQ(version->versionBox.lock()->frame().minY(), 10);
    EXPECT_EQ(version->version.lock()->frame().minY(), 5);
    // The label's top is measured from versionBox, so within the cell it sits at 10 plus 5, which
    // gives 15.
    EXPECT_EQ(version->version.lock()->convertPointToView({0, 0}, version.get()).y, 15);
}

TEST_F(SettingsScreenTest, TitlesAreTranslatedWithACapitalFirstLetter) {
    // Only the first letter is raised, even when it is accented, and the rest of the translation
    // is kept as written. A title with no entry keeps its key.
    writeFile("en.lproj/Localizable.strings", "\"Preferences\" = \"éditer mes Préférences\";\n\"Rate us\" = \"rate us\";\n");
    // The switcher is reset after the strings file is written, so it reads the new file.
    LanguageSwitcher::shared().reset();
    auto settings = present();
    ASSERT_TRUE(settings);
    EXPECT_EQ(rowCell(*settings, preferences)->settingTitle.lock()->text(), "Éditer mes Préférences");
    EXPECT_EQ(rowCell(*settings, rateUs)->settingTitle.lock()->text(), "Rate us");
    EXPECT_EQ(rowCell(*settings, tellAFriend)->settingTitle.lock()->text(), "Tell a friend");
}

TEST_F(SettingsScreenTest, TappingASpacerOnlyReloadsTheList) {
    auto settings = present();
    ASSERT_TRUE(settings);
    table(*settings)->userSelectRowAtIndexPath(IndexPath::forRow(spacer2, 0));
    // The reload clears the selection at once, before any drain.
    EXPECT_EQ(table(*settings)->indexPathForSelectedRow(), std::nullopt) << "reloaded, so nothing stays selected";
    MainQueue::shared().drain();
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_TRUE(uikit::UIApplication::shared().openedURLs().empty());
}

TEST_F(SettingsScreenTest, RateUsOpensTheReviewPageOrSaysTheStoreCannotBeReached) {
    auto settings = present();
    ASSERT_TRUE(settings);
    // The write-review link is built from appStoreIdentifier().
    const std::string review = "itms-apps://apps.apple.com/app/id" + appStoreIdentifier() + "?mt=8&action=write-review";
    tap(*settings, rateUs);
    EXPECT_EQ(uikit::UIApplication::shared().openedURLs(), std::vector<std::string>{review});
    EXPECT_FALSE(settings->presentedViewController());

    // Both handlers refuse every URL, so the second tap has no way to open the store and must fall
    // back to the alert.
    uikit::UIApplication::shared().setURLHandlers([](const std::string&) { return false; },
                                                  [](const std::string&) { return false; });
    tap(*settings, rateUs);
    const auto alert = std::dynamic_pointer_cast<uikit::UIAlertController>(settings->presentedViewController());
    ASSERT_TRUE(alert);
    // The alert is titled with the display name from Info.json and has only a Close action, and
    // tapping that action dismisses it.
    EXPECT_EQ(alert->title(), "Pravix Test");
    EXPECT_EQ(alert->message(), "The application was not able to access App Store.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "Close");
    EXPECT_EQ(alert->actions()[0].style, uikit::UIAlertActionStyle::Default);
    EXPECT_TRUE(alert->tapAction(0));
    MainQueue::shared().drain();
    EXPECT_FALSE(settings->presentedViewController());
}

TEST_F(SettingsScreenTest, RowsOpenTheirScreens) {
    struct Case {
        Row row;
        std::function<void(const std::shared_ptr<uikit::UIViewController>&)> check;
    };
    // Both legal pages sit under the bridge host's "/wellness/" path and carry commonPageQuery().
    const std::string legal = "https://" + appConfig().bridgeHost + "/wellness/";
    const std::vector<Case> cases = {
        {preferences,
         [](const std::shared_ptr<uikit::UIViewController>& shown) {
             auto page = std::dynamic_pointer_cast<PreferencesViewController>(shown);
             ASSERT_TRUE(page);
             EXPECT_EQ(page->fileName, "changePref");
             EXPECT_EQ(page->entryPoint, "Settings");
         }},
        {privacyPolicy,
         [legal](const std::shared_ptr<uikit::UIViewController>& shown) {
             auto article = std::dynamic_pointer_cast<ArticleViewController>(shown);
             ASSERT_TRUE(article);
             EXPECT_EQ(article->urlString, legal + "privacy.php?" + commonPageQuery());
         }},
        {termsOfUse,
         [legal](const std::shared_ptr<uikit::UIViewController>& shown) {
             auto article = std::dynamic_pointer_cast<ArticleViewController>(shown);
             ASSERT_TRUE(article);
             EXPECT_EQ(article->urlString, legal + "terms.php?" + commonPageQuery());
         }},
        {tellAFriend,
         [](const std::shared_ptr<uikit::UIViewController>& shown) {
             auto sheet = std::dynamic_pointer_cast<uikit::UIActivityViewController>(shown);
             ASSERT_TRUE(sheet);
             const std::string text = "Download Pravix Test app for free\n\nitms-apps://apps.apple.com/app/id" +
                                      appStoreIdentifier();
             // The share text is the display name in a download sentence plus the store link, and
             // AirDrop is the only excluded activity.
             EXPECT_EQ(sheet->activityItems(), (std::vector<uikit::UIActivityViewController::ActivityItem>{text}));
             EXPECT_EQ(sheet->excludedActivityTypes(), std::vector<std::string>{uikit::UIActivityTypeAirDrop});
         }},
    };
    auto settings = present();
    ASSERT_TRUE(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        tap(*settings, c.row);
        const auto shown = settings->presentedViewController();
        c.check(shown);
        EXPECT_EQ(table(*settings)->indexPathForSelectedRow(), std::nullopt) << "the list reloaded";
        // Dismissing and draining before the next tap leaves the screen free to present again.
        settings->dismissViewController(false);
        MainQueue::shared().drain();
    }
    EXPECT_TRUE(uikit::UIApplication::shared().openedURLs().empty());
}

TEST_F(SettingsScreenTest, TheLanguagePickerStartsWithTheStoredList) {
    // The list is stored under onboardDataKey in the dictionary form that OnboardData reads back.
    UserDefaults::standard().set(
        foundation::PropertyList::Dictionary{
            {"languages", foundation::PropertyList::Array{foundation::PropertyList::Dictionary{
                              {"code", std::string("de")}, {"name", std::string("Deutsch")}}}}},
        OnboardData::onboardDataKey);
    auto settings = present();
    ASSERT_TRUE(settings);
    table(*settings)->userSelectRowAtIndexPath(IndexPath::forRow(language, 0));
    auto picker = std::dynamic_pointer_cast<LanguageViewController>(settings->presentedViewController());
    ASSERT_TRUE(picker);
    // Opening the picker loads the stored list into OnboardData::shared(), and the picker shows it
    // at once, before the server answers.
    ASSERT_EQ(picker->languageList.size(), 1u) << "the stored list shows while the picker asks again";
    EXPECT_EQ(picker->languageList[0].code, "de");
    ASSERT_TRUE(OnboardData::shared().languages);
    EXPECT_EQ(OnboardData::shared().languages->size(), 1u);
    // A false closeFlag means the picker keeps its close control and the automatic presentation
    // style.
    EXPECT_FALSE(picker->closeFlag) << "the picker shows its close control";
    EXPECT_EQ(picker->modalPresentationStyle(), uikit::UIModalPresentationStyle::Automatic);
    EXPECT_FALSE(picker->closeBtn.lock()->isHidden());

    // The picker asks the endpoint again; its answer replaces the stored list.
    ASSERT_TRUE(MainQueue::shared().runUntil(
        [&] { return server_.requestCount() == 1 && !picker->spinner->parentViewController(); }, 10));
    ASSERT_EQ(picker->languageList.size(), 1u);
    EXPECT_EQ(picker->languageList[0].code, "fr");
}

TEST_F(SettingsScreenTest, TheVersionRowLeadsToTheDevelopersPage) {
    auto settings = present();
    ASSERT_TRUE(settings);
    tap(*settings, versionRow);
    EXPECT_EQ(uikit::UIApplication::shared().openedURLs(),
              std::vector<std::string>{"itms-apps://apps.apple.com/developer/id" + appConfig().appStoreDeveloperId});
}

TEST_F(SettingsScreenTest, ReloadsAreQueuedAndASizeChangeReloadsAMomentLater) {
    // The screen is created without being presented, so only the loading of its view queues the
    // first reload.
    auto settings = uikit::Storyboard::named("Main")->instantiate<SettingsViewController>("SettingsViewController");
    ASSERT_TRUE(settings);
    settings->loadViewIfNeeded();
    auto list = table(*settings);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfSections(), 0) << "not yet: the reload is queued";
    MainQueue::shared().drain();
    EXPECT_EQ(list->numberOfSections(), 2);

    list->selectRowAtIndexPath(IndexPath::forRow(preferences, 0), false);
    uikit::UIViewControllerTransitionCoordinator coordinator;
    // The row selection serves as a marker: a reload clears it, which shows when the reload has
    // run.
    settings->viewWillTransitionToSizeWithTransitionCoordinator({844, 390}, coordinator);
    MainQueue::shared().advance(0.02);
    EXPECT_TRUE(list->indexPathForSelectedRow()) << "not reloaded yet";
    MainQueue::shared().advance(0.01);
    // The reload comes 0.03 s after the size change, so it has not run at 0.02 s and has run by
    // 0.03 s.
    EXPECT_FALSE(list->indexPathForSelectedRow()) << "reloaded 0.03 s after the change";

    // A queued reload after the screen and its list have gone does nothing.
    settings->viewDidAppear(false);
    const std::weak_ptr<uikit::UITableView> gone = list;
    const std::weak_ptr<SettingsViewController> goneScreen = settings;
    list.reset();
    settings.reset();
    EXPECT_TRUE(goneScreen.expired()) << "the queued reload keeps the screen";
    EXPECT_TRUE(gone.expired()) << "the queued reload keeps the list";
    EXPECT_NO_FATAL_FAILURE(MainQueue::shared().drain());
}

TEST_F(SettingsScreenTest, TheBackdropAboveTheFirstRowIsAddedOnce) {
    auto settings = present();
    ASSERT_TRUE(settings);
    const auto list = table(*settings);
    // Three layout passes check that repeated layout does not add the backdrop again.
    for (int pass = 0; pass < 3; ++pass) {
        settings->view()->setNeedsLayout();
        settings->view()->layoutIfNeeded();
    }
    std::vector<std::shared_ptr<uikit::UIView>> backdrops;
    for (const auto& view : list->subviews()) {
        // The backdrop is one screen's width and height, placed directly above the first row, and
        // uses the first background colour, like the item rows.
        if (view->frame() == uikit::CGRect{0, -844, 390, 844}) backdrops.push_back(view);
    }
    ASSERT_EQ(backdrops.size(), 1u);
    EXPECT_EQ(backdrops[0]->backgroundColor(), backgroundColor1());
}

TEST_F(SettingsScreenTest, TheSceneLoadsWithoutUnknownKeysOrOutlets) {
    // The capture collects console output only while the scene loads and the first cells are made.
    foundation::ConsoleCapture console;
    auto settings = present();
    ASSERT_TRUE(settings);
    // Such messages would point to a storyboard key, class or cell identifier that the registered
    // classes do not match.
    EXPECT_FALSE(consoleHas(console, "Failed to set")) << console.lines().front();
    EXPECT_FALSE(consoleHas(console, "Unknown class"));
    EXPECT_FALSE(consoleHas(console, "no settingCell"));
    const auto cell = rowCell(*settings, preferences);
    ASSERT_TRUE(cell);
    // All six outlets of an item cell must be connected after loading.
    for (const auto& outlet : {std::weak_ptr<uikit::UIView>(cell->icon), std::weak_ptr<uikit::UIView>(cell->iconBack),
                               std::weak_ptr<uikit::UIView>(cell->settingTitle),
                               std::weak_ptr<uikit::UIView>(cell->rightArrow),
                               std::weak_ptr<uikit::UIView>(cell->bottomline1),
                               std::weak_ptr<uikit::UIView>(cell->bottomline2)}) {
        EXPECT_TRUE(outlet.lock());
    }
}

}  // namespace
}  // namespace pravix
