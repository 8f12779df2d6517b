/*
 * Drives the language picker. viewDidLoad fetches the language data, handleLanguagesResponse
 * stores it and rebuilds languageList, the table methods draw one radio row per entry, and
 * selectLang commits the marked code. langTemp carries the marked code between these steps: it
 * starts from the stored "selected_language" and then changes only through row taps or an answer.
 * The request and the retry alert hold the screen strongly, while the buttons hold it weakly, so a
 * freed screen's buttons do nothing.
 */
#include "Pravix/Screens/LanguageViewController.h"

#include <algorithm>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Pravix/Screens/LanguageCell.h"
#include "Pravix/Screens/OnboardData.h"
#include "Pravix/Screens/ServerLanguageCodes.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Shell/SceneDelegate.h"
#include "Pravix/Shell/TextHelpers.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::Console;
using foundation::UserDefaults;

namespace {

// The same user-defaults key is read by ServerLanguageCodes for the page query.
constexpr const char* selectedLanguageKey = "selected_language";
// System sound played once a choice is confirmed.
constexpr platform::audiotoolbox::SystemSoundID choiceSound = 1519;

// The theme colour (0xRRGGBB) as an opaque colour.
uikit::Color themeColor() {
    // Bits 16-23 are red, 8-15 green and 0-7 blue, so 0x336699 gives 0x33/255 = 0.2, 0.4 and 0.6.
    const std::int64_t value = themeColorValue();
    return {static_cast<double>((value >> 16) & 0xFF) / 255, static_cast<double>((value >> 8) & 0xFF) / 255,
            static_cast<double>(value & 0xFF) / 255, 1};
}

// An alert titled with the app's name and one default action.
std::shared_ptr<uikit::UIAlertController> appAlert(const std::string& message, const std::string& actionTitle,
                                                   std::function<void()> handler) {
    // The message and the action title pass through localizedText; the alert's title is the app's
    // display name.
    auto alert = uikit::UIAlertController::create(appDisplayName(), localizedText(message));
    alert->addAction({localizedText(actionTitle), uikit::UIAlertActionStyle::Default,
                      [handler = std::move(handler)](const uikit::UIAlertAction&) {
                          // A null handler is allowed and makes the action do nothing here.
                          if (handler) handler();
                      }});
    return alert;
}

// Wires a storyboard button to one of the screen's actions; the button holds the screen weakly,
// as a target.
void connectAction(const std::shared_ptr<uikit::UIButton>& button, std::weak_ptr<LanguageViewController> screen,
                   void (LanguageViewController::*action)(const std::shared_ptr<uikit::UIView>&)) {
    // Both the screen and the sender are held weakly, so the button keeps neither alive, and a tap
    // after the screen is gone is ignored.
    std::weak_ptr<uikit::UIButton> sender = button;
    button->addTarget(uikit::UIControlEvent::TouchUpInside, [screen, sender, action] {
        if (auto self = screen.lock()) ((*self).*action)(sender.lock());
    });
}

}  // namespace

void LanguageViewController::registerStoryboardClasses(uikit::ClassRegistry& registry) {
    // Both names must match the storyboard's class names for the scene and its cell prototype.
    registry.addController<LanguageViewController>("LanguageViewController");
    registry.addView<languageCell>("languageCell");
}

bool LanguageViewController::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    // Taken once for the two button actions; connectAction keeps only a weak copy of it.
    const auto self = std::static_pointer_cast<LanguageViewController>(weak_from_this().lock());
    if (name == "languageTable") {
        auto table = std::dynamic_pointer_cast<uikit::UITableView>(view);
        // The outlet is set even when the type is wrong (it becomes empty), and false reports the
        // mismatch.
        languageTable = table;
        return table != nullptr;
    }
    if (name == "buttonBack") {
        auto back = std::dynamic_pointer_cast<StandardView>(view);
        buttonBack = back;
        return back != nullptr;
    }
    if (name == "closeImg") {
        auto image = std::dynamic_pointer_cast<uikit::UIImageView>(view);
        closeImg = image;
        return image != nullptr;
    }
    if (name == "closeBtn" || name == "confirmBtn") {
        auto button = std::dynamic_pointer_cast<uikit::UIButton>(view);
        if (!button) return false;
        if (name == "closeBtn") {
            closeBtn = button;
            // Each button is wired as it is bound, so no separate connection step is needed after
            // loading.
            connectAction(button, self, &LanguageViewController::close);
        } else {
            confirmBtn_ = button;
            connectAction(button, self, &LanguageViewController::selectLang);
        }
        return true;
    }
    return SViewController::setOutlet(name, view);
}

void LanguageViewController::viewDidLoad() {
    SViewController::viewDidLoad();
    // The stored choice is marked before any answer, so a list filled beforehand by the settings
    // screen shows it at once. A stored app form such as "zh-Hans" still matches its row because
    // cells compare through serverLanguageCodeOf.
    langTemp = UserDefaults::standard().stringForKey(selectedLanguageKey);
    fetchLanguages();
    if (auto back = buttonBack.lock()) back->setBackgroundColor(themeColor());
    // closeFlag is read only here, so it must be set before the view loads.
    if (auto image = closeImg.lock()) image->setHidden(closeFlag);
    if (auto button = closeBtn.lock()) button->setHidden(closeFlag);
}

std::string LanguageViewController::languagesRequestText() {
    // With no CFBundleVersion in the bundle's info, the version code is "1".
    const std::string versionCode = foundation::Bundle::main().infoString("CFBundleVersion").value_or("1");
    return appConfig().onboardingBaseURL + "/QORV/grid.php?" + commonPageQuery() +
           "&appname=com.dovrel.pallick&type=isLang&page=isLang&versioncode=" + versionCode + "&iOS";
}

void LanguageViewController::fetchLanguages() {
    // Overlay with a clear background, no tap-to-hide, queued on the main queue, default spinner
    // colour.
    showSpinner(false, false, true, std::nullopt);
    // Percent-encoding can fail and URL parsing can reject the text; either outcome ends with no
    // request sent.
    const auto encoded = foundation::addingPercentEncoding(languagesRequestText(), foundation::CharacterSet::urlQueryAllowed());
    const auto url = encoded ? foundation::URL::fromString(*encoded) : std::nullopt;
    if (!url) {
        Console::print("invalid URL");
        // Nothing will answer, so the overlay must not stay over the screen.
        hideSpinner();
        return;
    }
    Console::print(url->absoluteString());
    // The pending request keeps the screen until its answer has been handled.
    auto self = sharedAs<LanguageViewController>();
    auto request = platform::net::HTTPRequest::get(url->absoluteString());
    // Over 1 MiB of body or past 30 seconds counts as a failed request.
    request.maxBodyBytes = maxAnswerBytes;
    request.timeout = answerDeadline;
    platform::net::HTTPClient::shared().send(
        std::move(request), [self](platform::net::HTTPResult<platform::net::HTTPResponse> result) {
            using JsonResult = platform::net::HTTPResult<nlohmann::json>;
            // Every outcome becomes a JSON result, so handleLanguagesResponse has a single path
            // for failures.
            if (!result) {
                self->handleLanguagesResponse(JsonResult::failure(result.error()));
            } else if (auto unacceptable = result.value().unacceptableStatus()) {
                // An error page is no language data, whatever JSON it carries.
                self->handleLanguagesResponse(JsonResult::failure(std::move(*unacceptable)));
            } else {
                self->handleLanguagesResponse(result.value().json());
            }
        });
}

void LanguageViewController::handleLanguagesResponse(const platform::net::HTTPResult<nlohmann::json>& answer) {
    if (!answer) {
        // A failure keeps any existing list and shows the retry alert only when there is nothing
        // to show.
        if (languageList.empty()) showRetryAlert();
        Console::print(answer.error().description);
    } else if (!answer.value().is_object()) {
        if (languageList.empty()) showRetryAlert();
        Console::print("The language data is not a JSON object.");
    } else {
        const nlohmann::json& object = answer.value();
        Console::print("JSON: " + object.dump());
        auto& defaults = UserDefaults::standard();
        // The whole answer is kept under onboardData for later openings, then the shared data and
        // this screen's list are rebuilt from it.
        if (auto storable = OnboardData::storableForm(object)) defaults.set(std::move(*storable), OnboardData::onboardDataKey);
        OnboardData::shared() = OnboardData(object);
        // An answer without a usable "languages" array gives an empty list, not the old one.
        languageList = OnboardData::shared().languages.value_or(std::vector<Language>{});

        // This applies only while no choice is stored. A device language "fr" is stored when some
        // row has code "fr", else "en"; with no device language code, nothing is stored.
        if (!defaults.stringForKey(selectedLanguageKey)) {
            if (const auto device = foundation::Locale::current().languageCode()) {
                const bool listed = std::any_of(languageList.begin(), languageList.end(),
                                                [&](const Language& language) { return language.code == *device; });
                defaults.set(listed ? *device : std::string("en"), selectedLanguageKey);
            }
        }
        // Re-read so the mark follows the stored value, including a default just chosen; a tap
        // made before the answer is replaced by it.
        langTemp = defaults.stringForKey(selectedLanguageKey);
        if (auto table = languageTable.lock()) table->reloadData();
    }
    // Reached on every branch, so the overlay goes whether or not the answer was used.
    hideSpinner();
}

void LanguageViewController::showRetryAlert() {
    auto self = sharedAs<LanguageViewController>();
    // Retry shows the overlay again and sends a new request; the alert's handler holds the screen
    // meanwhile.
    presentViewController(appAlert("Unable to load languages at the moment. Please connect to the internet.", "Retry",
                                   [self] { self->fetchLanguages(); }),
                          true);
}

std::int64_t LanguageViewController::tableViewNumberOfRowsInSection(uikit::UITableView& tableView, std::int64_t section) {
    (void)tableView;
    (void)section;
    // The table has one section; both arguments are ignored.
    return static_cast<std::int64_t>(languageList.size());
}

std::shared_ptr<uikit::UITableViewCell> LanguageViewController::tableViewCellForRowAtIndexPath(
    uikit::UITableView& tableView, const uikit::IndexPath& indexPath) {
    // A dequeued cell that is not a languageCell, or a row past the end of the list, gets a blank
    // plain cell and a console line.
    auto cell = std::dynamic_pointer_cast<languageCell>(tableView.dequeueReusableCell("languageCell", indexPath));
    const auto row = indexPath.row();
    if (!cell || row < 0 || row >= static_cast<std::int64_t>(languageList.size())) {
        Console::print("LanguageViewController: no languageCell for row " + std::to_string(row));
        return std::make_shared<uikit::UITableViewCell>();
    }
    const Language& language = languageList[static_cast<std::size_t>(row)];
    if (auto radio = cell->radioButton.lock()) {
        radio->setThemeColor(themeColor());
        radio->restyle();
        // The radio button's tag is the row index.
        radio->setTag(row);
        // langTemp may be in app form; converting it lets "zh-Hans" mark the "zh-CN" row, while
        // server codes pass through unchanged.
        const std::optional<std::string> marked = langTemp ? std::optional(serverLanguageCodeOf(*langTemp)) : std::nullopt;
        radio->setStatus(language.code == marked);
    }
    if (auto title = cell->langTitle.lock()) title->setText(language.name);
    return cell;
}

void LanguageViewController::tableViewDidSelectRowAtIndexPath(uikit::UITableView& tableView,
                                                              const uikit::IndexPath& indexPath) {
    const auto row = indexPath.row();
    if (row >= 0 && row < static_cast<std::int64_t>(languageList.size())) {
        const auto& code = languageList[static_cast<std::size_t>(row)].code;
        // The mark moves only in memory; nothing is stored until confirming.
        if (code != langTemp) langTemp = code;
    }
    // The reload redraws every row, so each radio button reflects the new mark.
    tableView.reloadData();
}

void LanguageViewController::selectLang(const std::shared_ptr<uikit::UIView>& sender) {
    (void)sender;
    auto& defaults = UserDefaults::standard();
    // With no marked code the stored choice is cleared, which leads to the "Select a language"
    // alert below.
    if (langTemp) {
        defaults.set(*langTemp, selectedLanguageKey);
    } else {
        defaults.removeObjectForKey(selectedLanguageKey);
    }
    const auto stored = defaults.stringForKey(selectedLanguageKey);
    if (!stored) {
        presentViewController(appAlert("Select a language to continue.", "OK", nullptr), true);
        return;
    }
    // The sound is queued, so it plays after this action has returned.
    platform::dispatch::MainQueue::shared().async(
        [] { platform::audiotoolbox::audioServicesPlaySystemSound(choiceSound); });

    // The stored value is rewritten in app form, so a marked "zh-CN" ends up stored as "zh-Hans".
    const std::string appCode = appLanguageCode(*stored);
    if (appCode != *stored) defaults.set(appCode, selectedLanguageKey);

    using platform::localization::LanguageSwitcher;
    // A code the switcher does not know falls back to its main table language, while the stored
    // value keeps the chosen code.
    const std::string chosen = LanguageSwitcher::isKnownLanguage(appCode) ? appCode : LanguageSwitcher::mainTableLanguage;
    std::string preferred;
    // The preferred languages are joined as "en, fr" for the debug line only.
    for (const auto& language : foundation::Locale::preferredLanguages()) {
        preferred += (preferred.empty() ? "" : ", ") + language;
    }
    Console::print("debug: lang2 " + foundation::Locale::current().identifier() + " [" + preferred + "] " + chosen);

    // The new root replaces every screen of the app, this one included, so nothing follows here.
    LanguageSwitcher::shared().switchLanguage(chosen, [] { return SceneDelegate::makeRootAfterLanguageChange(); });
}

void LanguageViewController::close(const std::shared_ptr<uikit::UIView>& sender) {
    (void)sender;
    // Animated dismissal.
    dismissViewController(true);
}

}  // namespace pravix
