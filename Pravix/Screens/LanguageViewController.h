#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Net/HTTPResult.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UITableView.h"
#include "Pravix/Screens/Language.h"
#include "Pravix/Screens/SViewController.h"
#include "Pravix/Views/StandardView.h"

namespace platform::uikit {
class ClassRegistry;
}

namespace pravix {

// The language picker. Every time its view loads it fetches the maker's onboarding and language
// data, keeps the whole answer under "onboardData" and lists the answer's languages with a radio
// button per row. A tap marks a row; confirming stores the marked code (in the app form) under
// "selected_language" and switches the app language, which replaces the app's screens, this one
// included. The first-run picker hides its close control; the settings screen shows it and may
// fill `languageList` from the stored answer before presenting. Main queue only.
class LanguageViewController : public SViewController,
                               public platform::uikit::UITableViewDataSource,
                               public platform::uikit::UITableViewDelegate {
public:
    std::weak_ptr<platform::uikit::UITableView> languageTable;
    std::weak_ptr<platform::uikit::UIButton> closeBtn;
    // Filled with the theme colour when the view loads.
    std::weak_ptr<StandardView> buttonBack;
    std::weak_ptr<platform::uikit::UIImageView> closeImg;
    // True hides the close control (image and button); the first-run picker must be answered.
    bool closeFlag = true;
    std::vector<Language> languageList;
    // The code (server form) of the row marked on screen; stored only on confirming.
    std::optional<std::string> langTemp;

    void viewDidLoad() override;

    // Shows the overlay and sends the request for the language data; the request keeps the
    // screen until its answer has been handled. An answer outside 200-299 or over
    // maxAnswerBytes is a failure.
    void fetchLanguages();
    // The largest language-data answer read; a list of languages is a few KiB.
    static constexpr std::size_t maxAnswerBytes = 1024 * 1024;
    // The longest the whole request may take, answer included; running out is a failed request
    // (the overlay goes, the retry alert comes when there is no list).
    static constexpr std::chrono::seconds answerDeadline{30};
    // The answer, on the main queue: a parsed JSON value or the failure. Only an object is kept;
    // anything else ends in the retry alert (while the list is empty) and a console line.
    void handleLanguagesResponse(const platform::net::HTTPResult<nlohmann::json>& answer);
    // "Retry" fetches again; the alert holds the screen.
    void showRetryAlert();

    // The confirm button's action.
    void selectLang(const std::shared_ptr<platform::uikit::UIView>& sender);
    // The close button's action: dismisses the screen.
    void close(const std::shared_ptr<platform::uikit::UIView>& sender);

    std::int64_t tableViewNumberOfRowsInSection(platform::uikit::UITableView& tableView, std::int64_t section) override;
    std::shared_ptr<platform::uikit::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::uikit::UITableView& tableView, const platform::uikit::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::uikit::UITableView& tableView,
                                          const platform::uikit::IndexPath& indexPath) override;

    // Outlets "languageTable", "closeBtn", "buttonBack", "closeImg", and "confirmBtn": the confirm
    // button, through which the scene's selectLang: action is connected. The close button's
    // close: action is connected the same way.
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;

    // The request's URL text before percent-encoding: the onboarding base URL, the fixed path,
    // the common page query and the language-list keys.
    static std::string languagesRequestText();

    // Registers this screen ("LanguageViewController") and its cell ("languageCell").
    static void registerStoryboardClasses(platform::uikit::ClassRegistry& registry);

private:
    std::weak_ptr<platform::uikit::UIButton> confirmBtn_;
};

}  // namespace pravix
