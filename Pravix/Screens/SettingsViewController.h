#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Screens/SettingItem.h"

namespace platform::uikit {
class ClassRegistry;
}

namespace pravix {

// The settings screen, presented by the page command "settings". One grouped list from a fixed row
// table: rows that open the preference page, the language picker and the two legal pages, rows
// that recommend and rate the app, blank spacers between the groups, and a last row with the app
// version that leads to the maker's page in the App Store. Rows may be hidden per variant; a
// hidden row stays in the list with no height. The screen has no close control of its own (a sheet
// is closed by the user). Main queue only.
class SettingsViewController : public platform::uikit::UIViewController,
                               public platform::uikit::UITableViewDataSource,
                               public platform::uikit::UITableViewDelegate {
public:
    std::weak_ptr<platform::uikit::UITableView> settingTable;
    // The rows of section 0 but the version row; rebuilt each time the table counts its rows.
    std::vector<SettingItem> settingItems;

    // The row table, in order, for the running variant.
    void buildSettingItems();
    // Whether the list ends with the version row (every variant but one).
    static bool showsVersionRow();
    // What a tap on row `indexPath` does; the list reloads afterwards whatever the row.
    void handleSettingSelection(const platform::uikit::IndexPath& indexPath);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Lays the backdrop above the list's first row, so that pulling the list down shows the rows'
    // colour (one view, kept in place).
    void viewWillLayoutSubviews() override;
    void viewWillTransitionToSizeWithTransitionCoordinator(
        platform::uikit::CGSize size, platform::uikit::UIViewControllerTransitionCoordinator& coordinator) override;

    std::int64_t numberOfSectionsInTableView(platform::uikit::UITableView& tableView) override;
    std::int64_t tableViewNumberOfRowsInSection(platform::uikit::UITableView& tableView, std::int64_t section) override;
    platform::uikit::CGFloat tableViewHeightForRowAtIndexPath(platform::uikit::UITableView& tableView,
                                                              const platform::uikit::IndexPath& indexPath) override;
    std::shared_ptr<platform::uikit::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::uikit::UITableView& tableView, const platform::uikit::IndexPath& indexPath) override;
    platform::uikit::CGFloat tableViewHeightForFooterInSection(platform::uikit::UITableView& tableView,
                                                               std::int64_t section) override;
    std::shared_ptr<platform::uikit::UIView> tableViewViewForFooterInSection(platform::uikit::UITableView& tableView,
                                                                             std::int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::uikit::UITableView& tableView,
                                          const platform::uikit::IndexPath& indexPath) override;

    // Outlet "settingTable".
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;

    // Registers this screen ("SettingsViewController") and its cells ("settingCell",
    // "settingCell2").
    static void registerStoryboardClasses(platform::uikit::ClassRegistry& registry);

private:
    // One reload of the list, on the main queue after `delay` seconds; nothing once the list has gone.
    void queueReload(double delay = 0);
    std::shared_ptr<platform::uikit::UITableViewCell> itemCell(platform::uikit::UITableView& tableView,
                                                               const platform::uikit::IndexPath& indexPath);
    std::shared_ptr<platform::uikit::UITableViewCell> versionCell(platform::uikit::UITableView& tableView,
                                                                  const platform::uikit::IndexPath& indexPath);
    void openPreferences();
    void openLanguagePicker();
    void openLegalPage(const char* path);
    void tellAFriend();
    void rateTheApp();
    void openDeveloperPage();

    std::weak_ptr<platform::uikit::UIView> backdrop_;
};

}  // namespace pravix
