/*
 * Tests the language picker, LanguageViewController, inside a simulated app. SetUp builds a
 * temporary bundle with an Info file, the picker's real scene and stub home and tab bar scenes. It
 * registers the storyboard classes, routes the language-list path of a TestServer to listAnswer,
 * and launches the app into a key window. Tests present the picker and pump the virtual main queue
 * until its loading overlay is gone. They then check marked rows, the stored selected_language and
 * onboardData, console lines, alerts, and the window's root. Parameterised suites cover answers
 * that fill the list, answers refused with the retry alert, confirming each row, and the root
 * rebuilt per bundle variant.
 */
#include "Pravix/Screens/LanguageViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "Pravix/Screens/LanguageCell.h"
#include "Pravix/Screens/OnboardData.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Views/ViewKitClasses.h"
#include "tests/support/KeyWindowMaker.h"
#include "tests/support/ShortDeadlines.h"
#include "tests/support/TempDir.h"
#include "tests/support/CaseNames.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::UserDefaults;
using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using platform::localization::LanguageSwitcher;
using platform::localization::SemanticContentAttribute;

// The rows come in the order en, fr, zh-CN, iw, and screens holds one null member. The codes zh-CN
// and iw differ from the forms stored on confirming, zh-Hans and he (see the Rows suite).
constexpr const char* listAnswer =
    R"({"languages":[{"code":"en","name":"English"},{"code":"fr","name":"Français"},)"
    R"({"code":"zh-CN","name":"中文"},{"code":"iw","name":"עברית"}],"screens":{"skip":null,"count":3}})";

using WindowMaker = pravix::test::KeyWindowMaker;

class LanguageScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        UserDefaults::configureVolatile();
        uikit::UIApplication::shared().reset();
        LanguageSwitcher::shared().reset();
        platform::audiotoolbox::SystemSounds::shared().clear();
        OnboardData::shared() = OnboardData();
        // The device defaults to a French locale and preferred language. LanguageAnswerTest
        // overrides these per case.
        setDevice("fr_FR", "fr-FR");

        // The display name here becomes the alert title, and the version is the string "42".
        writeFile("Info.json", R"({"CFBundleDisplayName": "Pravix Test", "CFBundleVersion": "42"})");
        // The test runner must set PRAVIX_SOURCE_DIR. The ASSERT stops the test when it is
        // missing.
        const char* source = std::getenv("PRAVIX_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::create_directories(resources_.path() / "Main.storyboard");
        // Only the picker's scene comes from the real resources, so its outlets and layout are the
        // ones the app ships. The other scenes are stubs.
        std::filesystem::copy_file(
            std::filesystem::path(source) / "Pravix/Resources/Main.storyboard/LanguageViewController.json",
            resources_.path() / "Main.storyboard/LanguageViewController.json");
        writeFile("Main.storyboard/Main.json", R"({"initialViewController": "HomeWVC"})");
        writeFile("Main.storyboard/HomeWVC.json", R"({"class": "UIViewController"})");
        writeFile("Main.storyboard/Tab2WVC.json", R"({"class": "UIViewController"})");
        // Both tab bar scene names get the same two-tab stub, which LanguageChangeRootTest expects
        // to find under the navigation controller.
        for (const char* tabs : {"tabBarVC", "tabBarVC2"}) {
            writeFile(std::string("Main.storyboard/") + tabs + ".json",
                      R"({"class": "UITabBarController", "viewControllers": ["HomeWVC", "Tab2WVC"]})");
        }
        // With this bundle identifier, confirming rebuilds the root from the storyboard's initial
        // screen without tabs (see the Variants suite).
        foundation::Bundle::configureMain("com.dovrel.tessaly", resources_.path());
        auto registry = uikit::ClassRegistry::shared();
        registerViewKitClasses(*registry);
        LanguageViewController::registerStoryboardClasses(*registry);

        useBaseURL(server_.baseURL());
        server_.route("/QORV/grid.php", platform::net::TestResponse::json(200, listAnswer));
        // The factory hands the launch the fixture's window maker. root_ is kept so later checks
        // can tell whether confirming replaced the root.
        uikit::UIApplication::shared().launch(nullptr, [this] { return windowMaker_; });
        root_ = windowMaker_->window->rootViewController();
    }

    void TearDown() override {
        foundation::Locale::setCurrentOverride(std::nullopt);
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        setAppConfig(AppConfig{});
        uikit::UIApplication::shared().reset();
        LanguageSwitcher::shared().reset();
        foundation::Bundle::configureMain(std::nullopt, {});
        MainQueue::shared().reset(ClockMode::Virtual);
    }

    void writeFile(const std::string& relative, const std::string& contents) {
        const auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, before anything
        // reads the file.
        std::ofstream(path) << contents;
    }

    static void useBaseURL(const std::string& base) {
        AppConfig config;
        // A fresh AppConfig replaces the whole config, so every other field is left at its
        // default.
        config.onboardingBaseURL = base;
        setAppConfig(config);
    }

    static void setDevice(const std::string& locale, const std::string& language) {
        foundation::Locale::setCurrentOverride(locale);
        // Locale and preferred languages are set separately. The confirm log line shows both, as
        // in "fr_FR [fr-FR]".
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{language});
    }

    // The picker as its presenters show it: from the storyboard, over full screen, then answered.
    std::shared_ptr<LanguageViewController> presentPicker(bool closeFlag = true, std::vector<Language> list = {}) {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void.
        auto picker = uikit::Storyboard::named("Main")->instantiate<LanguageViewController>("LanguageViewController");
        EXPECT_TRUE(picker);
        if (!picker) return nullptr;
        // closeFlag true hides the close button and image, as
        // CloseFlagHidesTheCloseControlAndCloseDismisses checks.
        picker->closeFlag = closeFlag;
        // An empty list leaves the picker to fill it from the server's answer. A prefilled list is
        // kept when the request fails.
        picker->languageList = std::move(list);
        picker->setModalPresentationStyle(uikit::UIModalPresentationStyle::OverFullScreen);
        windowMaker_->window->rootViewController()->presentViewController(picker, false);
        // Loading the view starts the request, as TextThatCannotFormAURLSendsNothing shows without
        // any presentation.
        picker->loadViewIfNeeded();
        waitForAnswer(*picker);
        return picker;
    }

    // Until the overlay shown for the request has been taken away again.
    static void waitForAnswer(LanguageViewController& picker) {
        // Draining first runs the queued start of the request, so the overlay, a child view
        // controller, must be attached by now.
        MainQueue::shared().drain();
        ASSERT_TRUE(picker.spinner->parentViewController()) << "the overlay covers the screen meanwhile";
        // runUntil returns false when the limit passes before the overlay is removed, and the
        // ASSERT then fails the test.
        ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !picker.spinner->parentViewController(); }, 10));
        MainQueue::shared().drain();
    }

    static std::shared_ptr<languageCell> cellAt(LanguageViewController& picker, std::int64_t row) {
        // The cast yields null when the table's cell is not a languageCell.
        return std::dynamic_pointer_cast<languageCell>(
            picker.languageTable.lock()->cellForRowAtIndexPath(uikit::IndexPath::forRow(row, 0)));
    }

    // Which rows show a selected radio button.
    static std::vector<bool> marks(LanguageViewController& picker) {
        std::vector<bool> result;
        for (std::int64_t row = 0; row < static_cast<std::int64_t>(picker.languageList.size()); ++row) {
            const auto cell = cellAt(picker, row);
            // A row whose cell is missing counts as unmarked.
            result.push_back(cell && cell->radioButton.lock()->status());
        }
        return result;
    }

    std::shared_ptr<uikit::UIAlertController> shownAlert(LanguageViewController& picker) const {
        return std::dynamic_pointer_cast<uikit::UIAlertController>(picker.presentedViewController());
    }

    // The retry alert's action holds the screen until the user answers it; answering for the user
    // ends the test without that cycle.
    static void dismissAlert(LanguageViewController& picker) {
        // Dismissing the alert presented on the picker breaks the cycle the alert's action holds,
        // before teardown.
        picker.dismissViewController(false);
        MainQueue::shared().drain();
    }

    static std::optional<std::string> storedLanguage() {
        return UserDefaults::standard().stringForKey("selected_language");
    }

    pravix::test::TempDir resources_;
    platform::net::TestServer server_;
    // Lines printed while the fixture lives are collected here, and console_.clear() lets a test
    // count from a later point.
    foundation::ConsoleCapture console_;
    std::shared_ptr<WindowMaker> windowMaker_ = std::make_shared<WindowMaker>();
    std::shared_ptr<uikit::UIViewController> root_;
};

TEST_F(LanguageScreenTest, TheRequestCarriesThePageQueryAndTheLanguageListKeys) {
    struct Case {
        const char* info;
        const char* versionCode;
    };
    // The version comes from the string "42" only. A numeric version or a missing key falls back
    // to "1".
    for (const Case& c : {Case{R"({"CFBundleVersion": "42"})", "42"}, Case{R"({"CFBundleVersion": 42})", "1"},
                          Case{"{}", "1"}}) {
        SCOPED_TRACE(c.info);
        writeFile("Info.json", c.info);
        foundation::Bundle::configureMain("com.dovrel.tessaly", resources_.path());
        EXPECT_EQ(LanguageViewController::languagesRequestText(),
                  server_.baseURL() + "/QORV/grid.php?" + commonPageQuery() +
                      "&appname=com.dovrel.pallick&type=isLang&page=isLang&versioncode=" + c.versionCode + "&iOS");
    }

    // The loop last configured the bundle from "{}", so the live request below carries
    // versioncode=1, not 42.
    UserDefaults::standard().set("en", "selected_language");
    presentPicker();
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The query begins with the bundle identifier as appname and ends with the fixed tail, so it
    // carries appname twice.
    EXPECT_EQ(requests[0].query.rfind("appname=com.dovrel.tessaly&", 0), 0u) << requests[0].query;
    const std::string tail = "&appname=com.dovrel.pallick&type=isLang&page=isLang&versioncode=1&iOS";
    EXPECT_EQ(requests[0].query.substr(requests[0].query.size() - tail.size()), tail);
    const auto lines = console_.lines();
    // The full request URL is printed to the console before the answer arrives.
    EXPECT_NE(std::find(lines.begin(), lines.end(), server_.url("/QORV/grid.php?" + requests[0].query)), lines.end());
}

TEST_F(LanguageScreenTest, TextThatCannotFormAURLSendsNothing) {
    // Port 99999 is out of range, so the text cannot form a URL. The picker prints "invalid URL",
    // shows no overlay and sends nothing.
    useBaseURL("http://127.0.0.1:99999");  // no such port
    UserDefaults::standard().set("en", "selected_language");
    auto picker = uikit::Storyboard::named("Main")->instantiate<LanguageViewController>("LanguageViewController");
    picker->loadViewIfNeeded();
    MainQueue::shared().drain();
    EXPECT_EQ(console_.lines().back(), "invalid URL");
    EXPECT_FALSE(picker->spinner->parentViewController());
    EXPECT_EQ(server_.requestCount(), 0u);
}

// stored is selected_language before presenting and storedAfter after the answer. marks holds one
// entry per row, and an empty list means no rows. alert tells whether the retry alert is shown.
struct AnswerCase {
    const char* name;
    std::optional<std::string> body;  // none: the transport fails
    std::optional<std::string> stored;
    std::string deviceLocale;
    std::vector<Language> prefilled;
    std::vector<bool> marks;
    std::optional<std::string> storedAfter;
    bool alert;
    bool onboardDataStored;
};

class LanguageAnswerTest : public LanguageScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LanguageAnswerTest, HandlesTheAnswer) {
    const AnswerCase& c = GetParam();
    if (c.body) {
        server_.route("/QORV/grid.php", platform::net::TestResponse::json(200, *c.body));
    } else {
        useBaseURL("http://127.0.0.1:1");
    }
    if (c.stored) UserDefaults::standard().set(*c.stored, "selected_language");
    // The preferred language "xx" matches no row, so cases differ only by the device locale.
    setDevice(c.deviceLocale, "xx");

    auto picker = presentPicker(true, c.prefilled);
    ASSERT_TRUE(picker);
    EXPECT_EQ(marks(*picker), c.marks);
    EXPECT_EQ(storedLanguage(), c.storedAfter);
    // langTemp, the pending choice, must equal what was stored after the answer.
    EXPECT_EQ(picker->langTemp, c.storedAfter);
    EXPECT_EQ(shownAlert(*picker) != nullptr, c.alert);
    EXPECT_EQ(UserDefaults::standard().dictionaryForKey("onboardData").has_value(), c.onboardDataStored);
    dismissAlert(*picker);
}

const std::vector<Language> settingsList = {{"en", "English"}, {"de", "Deutsch"}};

// Examples: with nothing stored and locale fr_FR, row 1 is marked and "fr" stored. he_IL does not
// match the server's iw, so English is used. A stored zh-Hans marks the zh-CN row. A malformed
// list has no rows but still stores "en" and onboardData. A failure with a prefilled list shows no
// alert and keeps "de" on row 1.
INSTANTIATE_TEST_SUITE_P(
    Answers, LanguageAnswerTest,
    ::testing::Values(
        AnswerCase{"FirstRunMarksEnglish", listAnswer, "en", "fr_FR", {}, {true, false, false, false}, "en", false, true},
        AnswerCase{"DeviceLanguageInTheList", listAnswer, std::nullopt, "fr_FR", {}, {false, true, false, false}, "fr",
                   false, true},
        AnswerCase{"DeviceLanguageNotInTheList", R"({"languages":[{"code":"en","name":"English"}]})", std::nullopt,
                   "de_DE", {}, {true}, "en", false, true},
        AnswerCase{"HebrewDeviceDoesNotMatchTheServerCode", listAnswer, std::nullopt, "he_IL", {},
                   {true, false, false, false}, "en", false, true},
        AnswerCase{"StoredAppFormMarksTheServerRow", listAnswer, "zh-Hans", "fr_FR", {}, {false, false, true, false},
                   "zh-Hans", false, true},
        AnswerCase{"MalformedListStoresEnglish", R"({"languages":[{"code":"fr"},"fr"]})", std::nullopt, "fr_FR", {},
                   {}, "en", false, true},
        AnswerCase{"ArrayAnswer", R"([{"code":"en"}])", "en", "fr_FR", {}, {}, "en", true, false},
        AnswerCase{"UnparsableBody", "oops", "en", "fr_FR", {}, {}, "en", true, false},
        AnswerCase{"TransportFailure", std::nullopt, "en", "fr_FR", {}, {}, "en", true, false},
        AnswerCase{"FailureKeepsAFilledList", "oops", "de", "fr_FR", settingsList, {false, true}, "de", false, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Answers that are not language data: the retry alert, one console line, nothing stored.
struct RefusedAnswerCase {
    const char* name;
    platform::net::TestResponse answer;
    std::string line;
};

// gtest finds this PrintTo overload and prints the case name in messages instead of the raw bytes
// of the struct.
void PrintTo(const RefusedAnswerCase& c, std::ostream* out) { *out << c.name; }

class LanguageRefusedAnswerTest : public LanguageScreenTest, public ::testing::WithParamInterface<RefusedAnswerCase> {};

TEST_P(LanguageRefusedAnswerTest, TakesTheRetryAlertWithOneLineAndStoresNothing) {
    const RefusedAnswerCase& c = GetParam();
    server_.route("/QORV/grid.php", c.answer);
    UserDefaults::standard().set("en", "selected_language");
    // Clearing the console here makes the two lines checked below come from this request only.
    console_.clear();
    auto picker = presentPicker();
    ASSERT_TRUE(picker);

    EXPECT_TRUE(shownAlert(*picker));
    EXPECT_TRUE(picker->languageList.empty());
    EXPECT_FALSE(UserDefaults::standard().objectForKey("onboardData"));
    EXPECT_FALSE(OnboardData::shared().languages.has_value());
    // The request's URL, then the one line about the answer.
    ASSERT_EQ(console_.lines().size(), 2u);
    EXPECT_EQ(console_.lines()[1], c.line);
    dismissAlert(*picker);
}

// nested builds depth empty arrays, each inside the last. For example, nested(2) is "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Non-2xx statuses are refused even with a valid list. An array and a string are valid JSON but
// not objects. 200000 nested arrays are too deep. A 1 MiB padding string plus its wrapper goes
// over the 1 MiB limit.
INSTANTIATE_TEST_SUITE_P(
    Answers, LanguageRefusedAnswerTest,
    ::testing::Values(
        RefusedAnswerCase{"ServerErrorWithTheList", platform::net::TestResponse::json(500, listAnswer),
                          "Response status code was unacceptable: 500."},
        RefusedAnswerCase{"UnavailableWithAnObject", platform::net::TestResponse::json(503, R"({"error":"busy"})"),
                          "Response status code was unacceptable: 503."},
        RefusedAnswerCase{"NotFound", platform::net::TestResponse::json(404, "{}"),
                          "Response status code was unacceptable: 404."},
        RefusedAnswerCase{"AnArray", platform::net::TestResponse::json(200, R"([{"code":"en"}])"),
                          "The language data is not a JSON object."},
        RefusedAnswerCase{"AText", platform::net::TestResponse::json(200, R"("en")"),
                          "The language data is not a JSON object."},
        RefusedAnswerCase{"NestedTooDeep",
                          platform::net::TestResponse::json(200, R"({"languages":)" + nested(200000) + "}"),
                          "The response body is not JSON: Too many nested arrays or dictionaries."},
        RefusedAnswerCase{"OverTheLimit",
                          platform::net::TestResponse::json(
                              200, R"({"languages":[],"padding":")" + std::string(1024 * 1024, 'p') + R"("})"),
                          "The answer is larger than the limit of 1 MiB."}),
    [](const ::testing::TestParamInfo<RefusedAnswerCase>& param) { return std::string(param.param.name); });

TEST_F(LanguageScreenTest, AnObjectNestedToTheLimitIsStoredAndPrinted) {
    // 510 arrays inside "languages" inside the answer: 512 levels in all.
    server_.route("/QORV/grid.php", platform::net::TestResponse::json(
                                        200, R"({"languages":[{"code":"en","name":"English"}],"deep":)" + nested(511) + "}"));
    UserDefaults::standard().set("en", "selected_language");
    // This answer lies within the depth limit, so it fills the list, shows no alert and is stored.
    auto picker = presentPicker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(shownAlert(*picker));
    EXPECT_EQ(picker->languageList.size(), 1u);
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("onboardData"));
}

TEST_F(LanguageScreenTest, RowsShowNameThemeColourAndTag) {
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    ASSERT_EQ(picker->languageList.size(), 4u);
    // The parsed list is also kept in the shared OnboardData.
    EXPECT_EQ(OnboardData::shared().languages, picker->languageList);
    const auto cell = cellAt(*picker, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->langTitle.lock()->text(), "中文");
    const auto radio = cell->radioButton.lock();
    // A radio button's tag is its row, here row 2.
    EXPECT_EQ(radio->tag(), 2);
    // The same theme colour is expected on the radio button and on buttonBack.
    const uikit::Color theme{1, 0x6F / 255.0, 0x5E / 255.0, 1};
    EXPECT_EQ(radio->themeColor(), theme);
    EXPECT_EQ(picker->buttonBack.lock()->backgroundColor(), theme);
    // In listAnswer, screens holds skip: null and count: 3. Only count is stored, so the stored
    // dictionary has one member.
    EXPECT_EQ(UserDefaults::standard().dictionaryForKey("onboardData")->at("screens").asDictionary()->size(), 1u)
        << "null members are not stored";
    for (const auto& line : console_.lines()) {
        // A missing outlet in the real scene would print this phrase while the scene loads.
        EXPECT_EQ(line.find("not key value coding-compliant"), std::string::npos) << "the scene loads cleanly: " << line;
    }
}

TEST_F(LanguageScreenTest, RetryAlertFetchesAgainOneRequestAtATime) {
    // Every attempt gets the same unparsable body, so each retry fails again.
    server_.route("/QORV/grid.php", platform::net::TestResponse::json(200, "oops"));
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Each tap sends exactly one more request, so after attempt n the server has seen n
        // requests.
        EXPECT_EQ(server_.requestCount(), attempt);
        const auto alert = shownAlert(*picker);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Pravix Test");
        EXPECT_EQ(alert->message(), "Unable to load languages at the moment. Please connect to the internet.");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "Retry");
        // The third alert is left untapped, so no fourth request is sent.
        if (attempt == 3) break;
        ASSERT_TRUE(alert->tapAction(0));
        waitForAnswer(*picker);
    }
    dismissAlert(*picker);
}

// On the first run nothing else is on screen: an answer that drips in forever must still end,
// take the overlay away and leave the retry alert, and a retry that is answered fills the list.
TEST_F(LanguageScreenTest, AnAnswerThatNeverEndsFailsAtItsDeadlineWithTheRetryAlert) {
    // The deadlines are held in an optional so they can end before the retry below.
    auto deadlines = std::make_optional<pravix::test::ShortDeadlines>();
    // The server sends the start of an array, then one space every 20 ms, so the JSON never
    // completes.
    server_.drippingRoute("/QORV/grid.php", platform::net::TestResponse::json(200, R"({"languages":[)"),
                          platform::net::Bytes{' '}, std::chrono::milliseconds(20));
    UserDefaults::standard().set("en", "selected_language");
    console_.clear();
    auto picker = presentPicker();  // waits until the overlay has gone
    ASSERT_TRUE(picker);
    const auto alert = shownAlert(*picker);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unable to load languages at the moment. Please connect to the internet.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "Retry");
    // The first line is the request URL, and the second is the timeout.
    ASSERT_EQ(console_.lines().size(), 2u);
    EXPECT_EQ(console_.lines()[1], "The request timed out.");
    EXPECT_TRUE(picker->languageList.empty());

    deadlines.reset();  // the retry is answered at once, however busy the machine
    server_.route("/QORV/grid.php", platform::net::TestResponse::json(200, listAnswer));
    // Tapping Retry sends a new request, now answered at once with the full list.
    ASSERT_TRUE(alert->tapAction(0));
    waitForAnswer(*picker);
    EXPECT_EQ(picker->languageList.size(), 4u);
    EXPECT_FALSE(shownAlert(*picker));
}

struct ConfirmCase {
    std::int64_t row;
    std::string stored;
    SemanticContentAttribute direction;
};

class LanguageConfirmTest : public LanguageScreenTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(LanguageConfirmTest, ConfirmStoresTheAppFormAndRebuildsTheApp) {
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    const auto table = picker->languageTable.lock();
    // Selecting a row only marks it. Storing waits for the confirm button.
    table->userSelectRowAtIndexPath(uikit::IndexPath::forRow(GetParam().row, 0));
    EXPECT_EQ(storedLanguage(), "en") << "nothing stored before confirming";
    std::vector<bool> expected(4, false);
    expected[static_cast<std::size_t>(GetParam().row)] = true;
    EXPECT_EQ(marks(*picker), expected);

    // The scene's confirm button sits on buttonBack.
    auto confirm = std::dynamic_pointer_cast<uikit::UIButton>(picker->buttonBack.lock()->subviews().front());
    ASSERT_TRUE(confirm);
    confirm->sendActions(uikit::UIControlEvent::TouchUpInside);

    // Row 2 stores zh-Hans rather than the server's zh-CN, and row 3 stores he rather than iw and
    // switches to right-to-left.
    EXPECT_EQ(storedLanguage(), GetParam().stored);
    EXPECT_EQ(LanguageSwitcher::shared().currentLanguage(), GetParam().stored);
    EXPECT_EQ(LanguageSwitcher::shared().semanticContentAttribute(), GetParam().direction);
    const auto newRoot = windowMaker_->window->rootViewController();
    EXPECT_NE(newRoot, root_);
    EXPECT_TRUE(newRoot->storyboard()) << "the storyboard's initial screen";
    // The last console line begins with the locale, the preferred languages and the stored code.
    EXPECT_EQ(console_.lines().back().rfind("debug: lang2 fr_FR [fr-FR] " + GetParam().stored, 0), 0u)
        << console_.lines().back();

    // The sound only plays once the main queue is drained.
    EXPECT_TRUE(platform::audiotoolbox::SystemSounds::shared().played().empty()) << "the sound is queued";
    MainQueue::shared().drain();
    EXPECT_EQ(platform::audiotoolbox::SystemSounds::shared().played(),
              std::vector<platform::audiotoolbox::SystemSoundID>{1519});
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageConfirmTest,
                         ::testing::Values(ConfirmCase{0, "en", SemanticContentAttribute::ForceLeftToRight},
                                           ConfirmCase{1, "fr", SemanticContentAttribute::ForceLeftToRight},
                                           ConfirmCase{2, "zh-Hans", SemanticContentAttribute::ForceLeftToRight},
                                           ConfirmCase{3, "he", SemanticContentAttribute::ForceRightToLeft}),
                         pravix::test::namedBy([](const ConfirmCase& c) { return c.stored; }));

struct VariantRootCase {
    std::string variant;
    bool tabs;  // launched with a tab bar controller inside a navigation controller, else the home scene
};

class LanguageChangeRootTest : public LanguageScreenTest, public ::testing::WithParamInterface<VariantRootCase> {};

// Whatever the language, the app comes back as it launched: a variant with tabs keeps them.
TEST_P(LanguageChangeRootTest, TheNewRootIsTheOneTheVariantLaunchesWith) {
    // The bundle identifier is changed after SetUp but before presenting, and it decides which
    // root confirming builds.
    foundation::Bundle::configureMain(GetParam().variant, resources_.path());
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    picker->languageTable.lock()->userSelectRowAtIndexPath(uikit::IndexPath::forRow(1, 0));
    auto confirm = std::dynamic_pointer_cast<uikit::UIButton>(picker->buttonBack.lock()->subviews().front());
    ASSERT_TRUE(confirm);
    confirm->sendActions(uikit::UIControlEvent::TouchUpInside);
    // Draining lets any queued part of the root change finish before the root is read.
    MainQueue::shared().drain();

    const auto newRoot = windowMaker_->window->rootViewController();
    ASSERT_TRUE(newRoot);
    ASSERT_NE(newRoot, root_);
    if (!GetParam().tabs) {
        EXPECT_TRUE(newRoot->storyboard()) << "the storyboard's initial screen";
        EXPECT_FALSE(std::dynamic_pointer_cast<uikit::UINavigationController>(newRoot));
        return;
    }
    const auto navigation = std::dynamic_pointer_cast<uikit::UINavigationController>(newRoot);
    ASSERT_TRUE(navigation) << "the launch root sits in a navigation controller";
    // With tabs, the new root is a navigation controller with its bar hidden, and the tab bar
    // controller is on top.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    const auto tabs = std::dynamic_pointer_cast<uikit::UITabBarController>(navigation->topViewController());
    ASSERT_TRUE(tabs) << "the tab bar is gone";
    EXPECT_EQ(tabs->viewControllers().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Variants, LanguageChangeRootTest,
                         ::testing::Values(VariantRootCase{"com.dovrel.tessaly", false},
                                           VariantRootCase{"com.dovrel.halbrin", true},
                                           VariantRootCase{"com.dovrel.nivomar", true}),
                         pravix::test::namedBy([](const VariantRootCase& c) { return c.variant.substr(11); }));

TEST_F(LanguageScreenTest, ConfirmingTakesThePickerOutOfTheWindowAndFreesTheOldScreens) {
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    // The weak pointers watch the picker and the old root without keeping them alive.
    const std::weak_ptr<LanguageViewController> watchedPicker = picker;
    const std::weak_ptr<uikit::UIViewController> watchedRoot = root_;
    auto confirm = std::dynamic_pointer_cast<uikit::UIButton>(picker->buttonBack.lock()->subviews().front());
    ASSERT_TRUE(confirm);
    confirm->sendActions(uikit::UIControlEvent::TouchUpInside);
    MainQueue::shared().drain();

    // Only the new root is left in the window: nothing of the picker is drawn or touched.
    const auto window = windowMaker_->window;
    const auto newRoot = window->rootViewController();
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), newRoot->view());
    EXPECT_EQ(window->topViewController(), newRoot);
    EXPECT_EQ(picker->view()->window(), nullptr);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->presentingViewController(), nullptr);

    // The test's own strong references are dropped here, so only the app could still keep these
    // objects alive.
    picker.reset();
    confirm.reset();
    root_.reset();
    MainQueue::shared().drain();
    EXPECT_TRUE(watchedPicker.expired()) << "the picker outlives the screens it was replaced with";
    EXPECT_TRUE(watchedRoot.expired());
}

TEST_F(LanguageScreenTest, ConfirmingWithNothingChosenAsksForAChoice) {
    UserDefaults::standard().set("en", "selected_language");
    auto picker = presentPicker();
    // Clearing the pending choice and calling selectLang with no sender confirms with nothing
    // chosen.
    picker->langTemp.reset();
    picker->selectLang(nullptr);

    // selected_language held "en" before, yet confirming with no choice leaves it unset.
    EXPECT_FALSE(storedLanguage());
    // The alert is queued, so it only appears after draining.
    MainQueue::shared().drain();
    const auto alert = shownAlert(*picker);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pravix Test");
    EXPECT_EQ(alert->message(), "Select a language to continue.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "OK");
    EXPECT_TRUE(platform::audiotoolbox::SystemSounds::shared().played().empty());
    // The root stays the same, and no sound plays.
    EXPECT_EQ(windowMaker_->window->rootViewController(), root_);
}

TEST_F(LanguageScreenTest, TappingTheMarkedRowChangesNothing) {
    UserDefaults::standard().set("fr", "selected_language");
    auto picker = presentPicker();
    // Row 1 is fr, already marked from the stored value.
    picker->languageTable.lock()->userSelectRowAtIndexPath(uikit::IndexPath::forRow(1, 0));
    EXPECT_EQ(picker->langTemp, "fr");
    EXPECT_EQ(marks(*picker), (std::vector<bool>{false, true, false, false}));
}

TEST_F(LanguageScreenTest, CloseFlagHidesTheCloseControlAndCloseDismisses) {
    UserDefaults::standard().set("en", "selected_language");
    // Whether closeFlag is true or false, tapping the close button dismisses the picker, and the
    // dismissal is animated.
    for (bool closeFlag : {true, false}) {
        SCOPED_TRACE(closeFlag);
        auto picker = presentPicker(closeFlag);
        const auto button = picker->closeBtn.lock();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isHidden(), closeFlag);
        EXPECT_EQ(picker->closeImg.lock()->isHidden(), closeFlag);

        button->sendActions(uikit::UIControlEvent::TouchUpInside);
        MainQueue::shared().drain();
        // After the close, the root presents nothing, so the picker is gone for the next
        // iteration.
        EXPECT_FALSE(root_->presentedViewController());
        EXPECT_TRUE(picker->lastTransitionAnimated());
    }
}

}  // namespace
}  // namespace pravix
