/*
 * Parses locale identifiers into language, script and region, and answers the user's locale and
 * language list from the environment. The test overrides live in function-local statics. Setting
 * one changes what current() or preferredLanguages() returns for the rest of the process, until it
 * is reset with an empty optional.
 */
#include "Platform/Foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform::foundation {

namespace {

std::optional<std::string>& currentOverride() {
    static std::optional<std::string> identifier;
    return identifier;
}

std::optional<std::vector<std::string>>& preferredOverride() {
    static std::optional<std::vector<std::string>> languages;
    return languages;
}

// False for the empty text, so an empty piece never counts as a language, script or region.
bool allOf(const std::string& text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

std::string mapped(std::string text, int (*change)(int)) {
    for (char& c : text) {
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    }
    return text;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to the empty text counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = environment(name)) {
            return *value;
        }
    }
    return "";
}

std::string tagOf(const Locale& locale) {
    // A locale with no usable language is tagged as English; e.g. language pt and region BR give
    // "pt-BR".
    std::string tag = locale.languageCode().value_or("en");
    if (auto script = locale.scriptCode()) {
        tag += "-" + *script;
    }
    if (auto region = locale.regionCode()) {
        tag += "-" + *region;
    }
    return tag;
}

}  // namespace

Locale::Locale(const std::string& identifier) {
    // Drop a POSIX codeset (".UTF-8") and modifier ("@euro").
    std::string text = identifier.substr(0, identifier.find_first_of(".@"));
    // E.g. "pt_BR.UTF-8@euro" is cut to "pt_BR" before it is split.
    if (text.empty() || text == "C" || text == "POSIX") {
        language_ = "en";
        return;
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Splitting on "_" or "-" with `<=` also yields an empty last piece after a trailing
    // separator, which allOf later rejects. E.g. "zh-Hans-CN" gives zh, Hans, CN.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("_-", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A first piece with any non-letter, such as a digit, leaves the language unset.
    if (allOf(pieces.front(), isalpha)) {
        language_ = mapped(pieces.front(), tolower);
    }
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        // A script is taken only once and only before any region, and a region only once; later
        // matches are ignored. Three digits also make a region, such as "419".
        if (!script_ && !region_ && piece.size() == 4 && allOf(piece, isalpha)) {
            script_ = mapped(piece.substr(0, 1), toupper) + mapped(piece.substr(1), tolower);
        } else if (!region_ && ((piece.size() == 2 && allOf(piece, isalpha)) || (piece.size() == 3 && allOf(piece, isdigit)))) {
            region_ = mapped(piece, toupper);
        }
    }
}

Locale Locale::current() { return Locale(currentOverride().value_or(environmentLocale())); }

std::vector<std::string> Locale::preferredLanguages() {
    // An override, even an empty list, replaces the environment entirely.
    if (preferredOverride()) {
        return *preferredOverride();
    }
    std::vector<std::string> languages;
    if (auto list = environment("LANGUAGE")) {
        std::size_t start = 0;
        while (start <= list->size()) {
            std::size_t end = list->find(':', start);
            if (end == std::string::npos) {
                end = list->size();
            }
            std::string entry = list->substr(start, end - start);
            // Each entry is parsed as a locale and rewritten as a tag, and duplicate tags are
            // dropped: "fr_CA:fr:fr_FR.UTF-8:fr" gives fr-CA, fr, fr-FR.
            if (!entry.empty() && entry != "C" && entry != "POSIX") {
                std::string tag = tagOf(Locale(entry));
                if (std::find(languages.begin(), languages.end(), tag) == languages.end()) {
                    languages.push_back(tag);
                }
            }
            start = end + 1;
        }
    }
    // Falls back to the current locale, so the list is never empty.
    if (languages.empty()) {
        languages.push_back(tagOf(current()));
    }
    return languages;
}

void Locale::setCurrentOverride(std::optional<std::string> identifier) { currentOverride() = std::move(identifier); }

void Locale::setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages) {
    preferredOverride() = std::move(languages);
}

std::string Locale::identifier() const {
    std::string text = language_.value_or("");
    // Missing parts are skipped, and "_" is added only once some text exists, so a script with no
    // language starts the identifier.
    for (const auto& part : {script_, region_}) {
        if (part) {
            text += (text.empty() ? "" : "_") + *part;
        }
    }
    return text;
}

std::optional<std::string> Locale::languageCode() const { return language_; }
std::optional<std::string> Locale::scriptCode() const { return script_; }
std::optional<std::string> Locale::regionCode() const { return region_; }

}  // namespace platform::foundation
