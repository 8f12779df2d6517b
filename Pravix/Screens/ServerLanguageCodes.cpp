/*
 * Converts language codes between the server and app forms. It also derives the page query's
 * language and country values from the stored "selected_language", splitting that value on dashes.
 */
#include "Pravix/Screens/ServerLanguageCodes.h"

#include <optional>
#include <vector>

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"

namespace pravix {

namespace {

std::optional<std::string> storedLanguage() {
    return platform::foundation::UserDefaults::standard().stringForKey("selected_language");
}

// Splits on '-' and drops empty pieces: "pt-BR" gives ["pt", "BR"], "en-" gives ["en"] and "-"
// gives none.
std::vector<std::string> dashPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t dash = text.find('-', start);
        const std::size_t end = dash == std::string::npos ? text.size() : dash;
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        if (dash == std::string::npos) {
            break;
        }
        start = dash + 1;
    }
    return pieces;
}

}  // namespace

std::string appLanguageCode(const std::string& serverCode) {
    if (serverCode == "zh-CN") {
        return "zh-Hans";
    }
    if (serverCode == "iw") {
        return "he";
    }
    return serverCode;
}

std::string serverLanguageCodeOf(const std::string& appCode) {
    if (appCode == "zh-Hans") {
        return "zh-CN";
    }
    if (appCode == "he") {
        return "iw";
    }
    return appCode;
}

std::string serverLanguageCode() {
    const std::optional<std::string> stored = storedLanguage();
    // With no stored choice yet, the language is "en".
    if (!stored) {
        return "en";
    }
    if (*stored == "zh-Hans" || stored->empty()) {
        return "zh-CN";
    }
    if (*stored == "he") {
        return "iw";
    }
    // Otherwise the first dash piece is used: "pt-BR" gives "pt", and a value made only of dashes
    // gives "en".
    const std::vector<std::string> pieces = dashPieces(*stored);
    return pieces.empty() ? "en" : pieces.front();
}

std::string serverCountryCode() {
    const std::optional<std::string> stored = storedLanguage();
    const std::vector<std::string> pieces = stored ? dashPieces(*stored) : std::vector<std::string>{};
    // "pt-BR" gives "BR"; a single-piece code such as "en" falls back to the device's region.
    if (pieces.size() >= 2) {
        return pieces[1];
    }
    return platform::foundation::Locale::current().regionCode().value_or("");
}

}  // namespace pravix
