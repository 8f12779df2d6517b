#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

// A language and region setting, made from a locale identifier in POSIX ("pt_BR.UTF-8@euro") or
// BCP 47 ("zh-Hans-CN") form. The first piece is the language; a four-letter piece the script; a
// two-letter or three-digit piece the region. "C", "POSIX" and the empty text mean English with no
// region.
class Locale {
public:
    explicit Locale(const std::string& identifier);

    // The user's locale: from LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not
    // empty), unless a test set one with setCurrentOverride.
    static Locale current();
    // The user's languages, most preferred first, as BCP 47 tags ("en-US"): from LANGUAGE (a
    // ":"-separated list), else the current locale's language and region; never empty.
    static std::vector<std::string> preferredLanguages();

    // Tests: replace what current() and preferredLanguages() read from the environment; nothing
    // restores the environment.
    static void setCurrentOverride(std::optional<std::string> identifier);
    static void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages);

    // "en_US", "zh_Hans_CN", "en": language, script and region joined by "_".
    std::string identifier() const;
    std::optional<std::string> languageCode() const;  // lower case, "en"
    std::optional<std::string> scriptCode() const;    // title case, "Hans"
    std::optional<std::string> regionCode() const;    // upper case, "US"

private:
    std::optional<std::string> language_;
    std::optional<std::string> script_;
    std::optional<std::string> region_;
};

}  // namespace platform::foundation
