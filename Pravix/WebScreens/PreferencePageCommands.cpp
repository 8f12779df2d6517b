/*
 * Turns a navigation's absolute URL text into what the preference screen decides on: a split into
 * "/"-separated parts, the answer after a bridge-host command, and an exact match against a table
 * of fixed URLs. Each function reads nothing but its input and the app configuration's hosts.
 */
#include "Pravix/WebScreens/PreferencePageCommands.h"

#include <array>
#include <utility>

#include "Pravix/Shell/AppConfig.h"

namespace pravix::preferencePageCommands {

std::vector<std::string> urlParts(std::string_view absoluteText) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= absoluteText.size()) {
        std::size_t end = absoluteText.find('/', start);
        if (end == std::string_view::npos) {
            end = absoluteText.size();
        }
        if (end > start) {
            parts.emplace_back(absoluteText.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> answerText(std::string_view absoluteText, std::string_view command) {
    const std::string marker = "http://" + appConfig().bridgeHost + "/" + std::string(command) + "/";
    if (absoluteText.find(marker) == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string tail = std::string(command) + "/";
    return std::string(absoluteText.substr(absoluteText.rfind(tail) + tail.size()));
}

std::optional<FixedCommand> fixedCommand(std::string_view absoluteText) {
    const AppConfig& config = appConfig();
    const std::string bridge = "http://" + config.bridgeHost;
    const std::string signUp = "http://" + config.signUpHost;
    // Rebuilt from the current configuration on each call and compared on the whole text, so a
    // trailing slash, query or fragment makes no match.
    const std::array<std::pair<std::string, FixedCommand>, 11> table = {{
        {"https://" + config.storiesHost + "/", FixedCommand::ignored},
        {bridge + "/vibrate", FixedCommand::vibrate},
        {bridge + "/terms", FixedCommand::termsPage},
        {bridge + "/ratetheapp", FixedCommand::ignored},
        {bridge + "/refresh", FixedCommand::ignored},
        {signUp + "/appleSignup", FixedCommand::appleSignup},
        {signUp + "/googleSignup", FixedCommand::googleSignup},
        {bridge + "/privacy", FixedCommand::privacyPage},
        {"http://" + config.secondPrivacyHost + "/privacy.php", FixedCommand::privacyPage},
        {bridge + "/wellness/privacy.php", FixedCommand::privacyPage},
        {"about:blank", FixedCommand::ignored},
    }};
    for (const auto& [url, command] : table) {
        if (absoluteText == url) {
            return command;
        }
    }
    return std::nullopt;
}

}  // namespace pravix::preferencePageCommands
