#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/WebKit/WKDecisionHandler.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/PageCommand.h"

namespace pravix {

class SharedFeaturesVC;

// The page-command dispatcher. Pages ask for native work by navigating to URLs on the bridge host;
// every navigation of the web screens passes through handleNavigation, which allows ordinary
// navigations and turns a bridge URL into the first matching row of the ordered command table,
// runs that row's action and cancels the navigation. Keeps no state. Main queue only.
class DeeplinkHandler {
public:
    // A row's work; it receives the command and never answers the navigation itself.
    using Action = void (*)(const PageCommand&);

    struct CommandRow {
        // Matched as bridge host + path, anywhere in the URL text.
        std::string_view path;
        // Empty for the two legal pages, which are allowed; every other row cancels after its action.
        Action action;
    };

    static constexpr std::size_t rowCount = 27;

    // The one dispatcher, made on first use and kept for the process.
    static DeeplinkHandler& shared();

    // Decides one navigation of `screen`'s web view. The decision handler is answered exactly once,
    // before this returns; work that an action starts (scripts, alerts, requests) is not waited for.
    // A command runs only when `sender` may command (the main frame of one of the app's own pages,
    // see CommandSender); otherwise it is refused with a console line and cancelled.
    void handleNavigation(const std::shared_ptr<SharedFeaturesVC>& screen, const std::string& url,
                          platform::webkit::WKDecisionHandler decisionHandler, const CommandSender& sender) const;

    // The ordered table: the first row whose match text occurs in the URL text wins.
    static const std::array<CommandRow, rowCount>& commandTable();
    // The rows' match texts under the configured bridge host, in table order.
    static const std::array<std::string, rowCount>& matchTexts();
    // The row a bridge URL selects under the configured bridge host; null when none matches.
    static const CommandRow* matchingRow(std::string_view url);

    // The actions of the rows that belong to no feature of their own. The favourite, image and
    // recipe rows have theirs in FavouriteCommands.h and RecipeCommands.h.
    static void navigateBack(const PageCommand& command);    // "/navigate-back"
    static void loadHome(const PageCommand& command);        // "/load-home"
    static void showSettings(const PageCommand& command);    // "/settings"
    static void giveToken(const PageCommand& command);       // "/give-token"
    static void showToast(const PageCommand& command);       // "/show-toast"
    static void regenerate(const PageCommand& command);      // "/regenerate"
    static void reload(const PageCommand& command);          // "/reload"
    static void goBack(const PageCommand& command);          // "/go-back"
    static void copyText(const PageCommand& command);        // "/copy/"
    static void createResult(const PageCommand& command);    // "/create/"

    DeeplinkHandler(const DeeplinkHandler&) = delete;
    DeeplinkHandler& operator=(const DeeplinkHandler&) = delete;

private:
    DeeplinkHandler() = default;
};

}  // namespace pravix
