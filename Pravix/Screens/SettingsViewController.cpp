/*
 * Drives the settings list. A fixed table of SettingItem rows, rebuilt whenever the table asks for
 * its row count, fills section 0. Section 1 has no rows and only carries a footer tall enough to
 * clear the bottom safe area. The row index links the data source calls: indexes inside
 * settingItems get a settingCell set up from the item, and the index one past them gets the
 * version cell. Selection matches rows by their untranslated name. Taps open other storyboard
 * screens modally, share or rate the app, or open the developer page, and each tap reloads the
 * list while it exists.
 */
#include "Pravix/Screens/SettingsViewController.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Screens/OnboardData.h"
#include "Pravix/Screens/SettingsCell.h"
#include "Pravix/Screens/SettingsVersionCell.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/PageQuery.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/Variants.h"
#include "Pravix/Views/ScreenSizeBucket.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/PreferencePageCommands.h"
#include "Pravix/WebScreens/PreferencesViewController.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::Console;

namespace {

bool onPhone() { return uikit::UIScreen::main().userInterfaceIdiom() == uikit::UIUserInterfaceIdiom::Phone; }

// Phone and other devices differ by half again.
double byIdiom(double phone, double other) { return onPhone() ? phone : other; }

// The text with its first character upper-cased (Unicode case mapping) and the rest as it is.
std::string withCapitalFirst(const std::string& text) {
    // Empty text is returned as it is, so front() is never read on an empty string.
    if (text.empty()) return text;
    const auto lead = static_cast<unsigned char>(text.front());
    // Counts the bytes of the first UTF-8 character from its lead byte: below 0x80 gives 1,
    // 110xxxxx gives 2, 1110xxxx gives 3, and anything else gives 4. For example, "é" (0xC3 0xA9)
    // gives 2.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    // Clamped to the text's size, so a cut-off multi-byte character at the end never makes substr
    // throw out_of_range.
    const std::size_t first = std::min(length, text.size());
    return foundation::uppercased(text.substr(0, first)) + text.substr(first);
}

// The app's page in the App Store.
std::string appStoreLink() { return "itms-apps://" + appConfig().appStoreHost + "/app/id" + appStoreIdentifier(); }

// The storyboard is looked up on each use. Callers treat a null result as nothing to present.
std::shared_ptr<uikit::Storyboard> mainStoryboard() { return uikit::Storyboard::named("Main"); }

// A missing outlet or constraint is skipped silently, here and in setConstant.
void setHidden(const std::weak_ptr<uikit::UIView>& view, bool hidden) {
    if (auto shown = view.lock()) shown->setHidden(hidden);
}

void setConstant(const std::weak_ptr<uikit::NSLayoutConstraint>& constraint, double constant) {
    if (auto held = constraint.lock()) held->setConstant(constant);
}

}  // namespace

// These names must match the storyboard's class names and the reuse identifiers dequeued in
// itemCell and versionCell.
void SettingsViewController::registerStoryboardClasses(uikit::ClassRegistry& registry) {
    registry.addController<SettingsViewController>("SettingsViewController");
    registry.addView<settingCell>("settingCell");
    registry.addView<settingCell2>("settingCell2");
}

bool SettingsViewController::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    if (name == "settingTable") {
        // A view of another type clears the outlet and reports false.
        auto table = std::dynamic_pointer_cast<uikit::UITableView>(view);
        settingTable = table;
        return table != nullptr;
    }
    return UIViewController::setOutlet(name, view);
}

bool SettingsViewController::showsVersionRow() { return mainBaseBundleIdentifier() != variants::fenwoth; }

void SettingsViewController::buildSettingItems() {
    // Position matters here. Row indexes, the separator choice in itemCell and the version row's
    // index (settingItems.size()) all come from places in this list, and the spacers split it into
    // groups.
    settingItems = {
        {"diet-plan", "My Plan", true},
        {"src_res_imgs_pencil", "Preferences", false},
        {"bucket", "Appearance", true},
        {"src_res_imgs_assistant", "Audio Preferences", true},
        {"src_res_imgs_lang", "Language", isRecipeVariant()},
        SettingItem::spacer(),
        SettingItem::spacer(),
        {"src_res_imgs_rate", "Rate us", !showsVersionRow()},
        {"src_res_imgs_tellfriend", "Tell a friend", false},
        SettingItem::spacer(),
        {"src_res_imgs_terms", "Terms of use", false},
        {"src_res_imgs_privacy", "Privacy policy", false},
        {"book-of-black-cover-closed", "Sources", true},
        {"delete", "Deactivate Account", true},
    };
}

// Life cycle ----------------------------------------------------------------------------------

void SettingsViewController::queueReload(double delay) {
    // Captures the weak table rather than this, so a reload that runs after the list has gone does
    // nothing.
    platform::dispatch::MainQueue::shared().asyncAfter(delay, [table = settingTable] {
        if (auto list = table.lock()) list->reloadData();
    });
}

void SettingsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Queued rather than run at once, so the reload happens on a later turn of the main queue.
    queueReload();
}

void SettingsViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    queueReload();
}

void SettingsViewController::viewWillLayoutSubviews() {
    UIViewController::viewWillLayoutSubviews();
    const auto table = settingTable.lock();
    if (!table) return;
    const uikit::CGRect screen = uikit::UIScreen::main().bounds();
    auto backdrop = backdrop_.lock();
    // Created once and added to the table; later passes only move it.
    if (!backdrop) {
        backdrop = std::make_shared<uikit::UIView>();
        backdrop->setBackgroundColor(backgroundColor1());
        table->addSubview(backdrop);
        backdrop_ = backdrop;
    }
    // For example, an 844-point-tall screen puts the backdrop at y = -844, 844 high, ending at the
    // table's origin.
    backdrop->setFrame({screen.minX(), -screen.height(), screen.width(), screen.height()});
}

void SettingsViewController::viewWillTransitionToSizeWithTransitionCoordinator(
    uikit::CGSize size, uikit::UIViewControllerTransitionCoordinator& coordinator) {
    UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    // Queued 0.03 seconds later rather than run inside the transition call.
    queueReload(0.03);
}

// The list --------------------------------------------------------------------------------------

std::int64_t SettingsViewController::numberOfSectionsInTableView(uikit::UITableView& tableView) {
    (void)tableView;
    // Section 0 holds the rows, and section 1 exists for its footer.
    return 2;
}

std::int64_t SettingsViewController::tableViewNumberOfRowsInSection(uikit::UITableView& tableView,
                                                                    std::int64_t section) {
    (void)tableView;
    // Rebuilt on every count, so settingItems matches the running variant before heights, cells or
    // selection index into it.
    buildSettingItems();
    if (section != 0) return 0;
    // For example, the 14 items plus the version row give 15 rows.
    return static_cast<std::int64_t>(settingItems.size()) + (showsVersionRow() ? 1 : 0);
}

uikit::CGFloat SettingsViewController::tableViewHeightForRowAtIndexPath(uikit::UITableView& tableView,
                                                                        const uikit::IndexPath& indexPath) {
    const auto row = indexPath.row();
    // The version row (index equal to size) and any index out of range use the table's estimated
    // height.
    if (row < 0 || row >= static_cast<std::int64_t>(settingItems.size())) return tableView.estimatedRowHeight();
    const SettingItem& item = settingItems[static_cast<std::size_t>(row)];
    // A hidden row keeps its index but takes no height.
    if (item.isHidden()) return 0;
    // Only a name equal to the empty string gets the spacer height of 25 on a phone or 35
    // elsewhere. A row with no name at all falls through to the estimated height.
    if (item.name == "") return byIdiom(25, 35);
    return tableView.estimatedRowHeight();
}

uikit::CGFloat SettingsViewController::tableViewHeightForFooterInSection(uikit::UITableView& tableView,
                                                                         std::int64_t section) {
    (void)tableView;
    if (section == 0) return 0;
    const auto window = currentKeyWindow();
    // For example, 80 on a phone plus a 34-point bottom inset gives 114. With no key window the
    // inset counts as 0.
    return byIdiom(80, 87.5) + (window ? window->safeAreaInsets().bottom : 0);
}

std::shared_ptr<uikit::UIView> SettingsViewController::tableViewViewForFooterInSection(uikit::UITableView& tableView,
                                                                                       std::int64_t section) {
    (void)section;
    // A fresh plain view on each call, coloured like the table.
    auto footer = std::make_shared<uikit::UIView>();
    footer->setBackgroundColor(tableView.backgroundColor());
    return footer;
}

std::shared_ptr<uikit::UITableViewCell> SettingsViewController::tableViewCellForRowAtIndexPath(
    uikit::UITableView& tableView, const uikit::IndexPath& indexPath) {
    const auto row = indexPath.row();
    const auto count = static_cast<std::int64_t>(settingItems.size());
    if (row >= 0 && row < count) return itemCell(tableView, indexPath);
    if (row == count) return versionCell(tableView, indexPath);
    // Any other index gets a blank cell, so this method never returns null.
    return std::make_shared<uikit::UITableViewCell>();
}

std::shared_ptr<uikit::UITableViewCell> SettingsViewController::itemCell(uikit::UITableView& tableView,
                                                                         const uikit::IndexPath& indexPath) {
    // A missing or wrongly typed prototype is logged, and a blank cell is returned in its place.
    auto cell = std::dynamic_pointer_cast<settingCell>(tableView.dequeueReusableCell("settingCell", indexPath));
    if (!cell) {
        Console::print("SettingsViewController: no settingCell for row " + std::to_string(indexPath.row()));
        return std::make_shared<uikit::UITableViewCell>();
    }
    // The caller has already checked the index, so the cast and the subscript stay in range.
    const auto row = static_cast<std::size_t>(indexPath.row());
    const SettingItem& item = settingItems[row];
    // Spacers reuse the row prototype. Everything but the group-end separator is hidden, and the
    // row takes the second background colour.
    if (item.isSpacer()) {
        for (const std::weak_ptr<uikit::UIView>& part :
             {std::weak_ptr<uikit::UIView>(cell->icon), std::weak_ptr<uikit::UIView>(cell->iconBack),
              std::weak_ptr<uikit::UIView>(cell->settingTitle), std::weak_ptr<uikit::UIView>(cell->bottomline1),
              std::weak_ptr<uikit::UIView>(cell->rightArrow)}) {
            setHidden(part, true);
        }
        setHidden(cell->bottomline2, false);
        cell->setBackgroundColor(backgroundColor2());
        return cell;
    }

    // Cells are reused, so each part a spacer hid is shown again and the colours are reset here.
    setHidden(cell->rightArrow, false);
    cell->setBackgroundColor(backgroundColor1());
    setHidden(cell->icon, false);
    setHidden(cell->iconBack, false);
    setHidden(cell->settingTitle, false);
    if (auto back = cell->iconBack.lock()) back->setBackgroundColor(uikit::UIColor::black());
    // The image and title are set only when the item carries them.
    if (item.icon) {
        if (auto image = cell->icon.lock()) image->setImage(uikit::UIImage::named(*item.icon));
    }
    if (item.name) {
        // The title is looked up by its untranslated name, then its first character is
        // upper-cased.
        if (auto title = cell->settingTitle.lock()) title->setText(withCapitalFirst(localizedText(*item.name)));
    }

    // A row ends its group when it is the last item, or when the next item is a spacer or hidden;
    // short-circuiting keeps row + 1 in range. For example, "Tell a friend" is followed by a
    // spacer, so it shows bottomline2 and hides bottomline1.
    const bool lastOfGroup = row + 1 == settingItems.size() || settingItems[row + 1].isSpacer() ||
                             settingItems[row + 1].isHidden();
    setHidden(cell->bottomline1, lastOfGroup);
    setHidden(cell->bottomline2, !lastOfGroup);

    // Distances are set on every row: 15 on a phone and 22.5 elsewhere.
    setConstant(cell->iconTopConstraint, byIdiom(15, 22.5));
    UnsafeAreaSize insets;
    if (const auto window = currentKeyWindow()) {
        const auto safe = window->safeAreaInsets();
        // Filled in UnsafeAreaSize's member order (top, right, left, bottom). Without a key window
        // the default insets stay, and each side is read with value_or(0).
        insets = {safe.top, safe.right, safe.left, safe.bottom};
    }
    // Each side distance is its inset plus 24, passed through screenSizeBucket. For example, a
    // 47-point left inset gives screenSizeBucket(71).
    setConstant(cell->leading, screenSizeBucket(insets.left.value_or(0) + 24));
    setConstant(cell->trailing, screenSizeBucket(insets.right.value_or(0) + 24));
    return cell;
}

std::shared_ptr<uikit::UITableViewCell> SettingsViewController::versionCell(uikit::UITableView& tableView,
                                                                            const uikit::IndexPath& indexPath) {
    // A missing or wrongly typed prototype is logged, and a blank cell is returned.
    auto cell = std::dynamic_pointer_cast<settingCell2>(tableView.dequeueReusableCell("settingCell2", indexPath));
    if (!cell) {
        Console::print("SettingsViewController: no settingCell2 for the version row");
        return std::make_shared<uikit::UITableViewCell>();
    }
    const auto& bundle = foundation::Bundle::main();
    if (auto label = cell->version.lock()) {
        // Shown as short version then the build in parentheses, for example 2.3(41). A key that is
        // missing leaves its part empty.
        label->setText(bundle.infoString("CFBundleShortVersionString").value_or("") + "(" +
                       bundle.infoString("CFBundleVersion").value_or("") + ")");
    }
    // The box sits 25 down on a phone and 35 elsewhere; the label sits 15 or 22.5 down.
    setConstant(cell->viewTopConstraint, byIdiom(25, 35));
    setConstant(cell->labelTopConstraint, byIdiom(15, 22.5));
    return cell;
}

void SettingsViewController::tableViewDidSelectRowAtIndexPath(uikit::UITableView& tableView,
                                                              const uikit::IndexPath& indexPath) {
    (void)tableView;
    handleSettingSelection(indexPath);
}

// Row actions -----------------------------------------------------------------------------------

void SettingsViewController::handleSettingSelection(const uikit::IndexPath& indexPath) {
    const auto row = indexPath.row();
    const auto count = static_cast<std::int64_t>(settingItems.size());
    // The version row lies one past the items, so it is matched before the range check.
    if (row == count) {
        openDeveloperPage();
    } else if (row >= 0 && row < count && settingItems[static_cast<std::size_t>(row)].name) {
        const std::string& name = *settingItems[static_cast<std::size_t>(row)].name;
        if (name == "Preferences") {
            openPreferences();
        } else if (name == "Language") {
            openLanguagePicker();
        } else if (name == "Privacy policy") {
            openLegalPage(preferencePageCommands::privacyPagePath);
        } else if (name == "Terms of use") {
            openLegalPage(preferencePageCommands::termsPagePath);
        } else if (name == "Tell a friend") {
            tellAFriend();
        } else if (name == "Rate us") {
            rateTheApp();
        }
    }
    // Runs after every tap, whichever branch ran, including none.
    if (auto table = settingTable.lock()) table->reloadData();
}

void SettingsViewController::openDeveloperPage() {
    const auto url = foundation::URL::fromString("itms-apps://" + appConfig().appStoreHost + "/developer/id" +
                                                 appConfig().appStoreDeveloperId);
    // A string that URL rejects opens nothing.
    if (url) uikit::UIApplication::shared().openURL(url->absoluteString());
}

void SettingsViewController::openPreferences() {
    auto storyboard = mainStoryboard();
    auto preferences = storyboard ? storyboard->instantiate<PreferencesViewController>("PreferencesViewController")
                                  : nullptr;
    if (!preferences) return;  // the storyboard has said on the console what is missing
    // Both values are set before presenting.
    preferences->fileName = "changePref";
    preferences->entryPoint = "Settings";
    presentViewController(preferences, true);
}

void SettingsViewController::openLanguagePicker() {
    auto storyboard = mainStoryboard();
    auto picker = storyboard ? storyboard->instantiate<LanguageViewController>("LanguageViewController") : nullptr;
    if (!picker) return;
    picker->closeFlag = false;
    picker->setModalPresentationStyle(uikit::UIModalPresentationStyle::Automatic);
    // When stored onboarding data exists, it replaces the shared OnboardData and gives the picker
    // its languages, or an empty list when the data has none. Without stored data the picker's
    // list is left as it was.
    if (auto stored = foundation::UserDefaults::standard().dictionaryForKey(OnboardData::onboardDataKey)) {
        OnboardData::shared() = OnboardData(*stored);
        picker->languageList = OnboardData::shared().languages.value_or(std::vector<Language>{});
    }
    presentViewController(picker, true);
}

void SettingsViewController::openLegalPage(const char* path) {
    auto storyboard = mainStoryboard();
    auto article = storyboard ? storyboard->instantiate<ArticleViewController>("ArticleViewController") : nullptr;
    if (!article) return;
    // Not encoded here: the article screen encodes the whole text when it loads it.
    article->urlString = "https://" + appConfig().bridgeHost + path + commonPageQuery();
    presentViewController(article, true);
}

void SettingsViewController::tellAFriend() {
    const std::string link = appStoreLink();
    // A link that URL rejects means nothing is shared.
    if (!foundation::URL::fromString(link)) return;
    const std::string text = "Download " + appDisplayName() + " app for free\n\n" + link;
    // Shares a single item: the text that ends with the link.
    auto sheet = std::make_shared<uikit::UIActivityViewController>(std::vector<uikit::UIActivityViewController::ActivityItem>{text});
    sheet->setExcludedActivityTypes({uikit::UIActivityTypeAirDrop});
    // When the sheet shows as a popover, it anchors to this screen's view.
    if (auto* popover = sheet->popoverPresentationController()) popover->sourceView = view();
    presentViewController(sheet, true);
}

void SettingsViewController::rateTheApp() {
    // The review action is appended as a query to the App Store link; a rejected URL does nothing.
    const auto url = foundation::URL::fromString(appStoreLink() + "?mt=8&action=write-review");
    if (!url) return;
    auto& application = uikit::UIApplication::shared();
    // Opens the link only when the application reports it can. Otherwise it shows an alert with a
    // single Close action.
    if (application.canOpenURL(url->absoluteString())) {
        application.openURL(url->absoluteString());
        return;
    }
    auto alert = uikit::UIAlertController::create(appDisplayName(),
                                                  localizedText("The application was not able to access App Store."));
    alert->addAction({localizedText("Close"), uikit::UIAlertActionStyle::Default, nullptr});
    presentViewController(alert, true);
}

}  // namespace pravix
