#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Localization/StringsTable.h"

namespace platform::uikit {
class UIViewController;
}

namespace platform::localization {

// The layout direction forced on views through their appearance, as the platform's semantic
// content attribute.
enum class SemanticContentAttribute { Unspecified, ForceLeftToRight, ForceRightToLeft };

// The app-language switcher: keeps the app's interface language apart from the system's, and
// looks texts up in that language's strings table among the main bundle's resources
// (<resources>/<code>.lproj/Localizable.strings).
//
// The selection is persisted in the standard user defaults, so it survives restarts. A code that
// the switcher does not know selects English. Main queue only.
class LanguageSwitcher {
public:
    static LanguageSwitcher& shared();

    // The language used while nothing is selected. On the first run (nothing stored yet) it also
    // becomes the selected language and is stored.
    void setDefaultLanguage(const std::string& code);
    const std::string& defaultLanguage() const { return defaultLanguage_; }

    // The stored selection, else the default language.
    std::string currentLanguage() const;
    // Selects and stores a language.
    void setLanguage(const std::string& code);

    // Switches the interface language, in this order: selects `code` (English when unknown) for
    // all later lookups; forces the layout direction of views created from now on (right to left
    // for a language written that way, else left to right); replaces the root view controller of
    // the window of each connected window scene with a new controller from `makeRoot` (a window
    // for which it gives none keeps its root).
    using RootFactory = std::function<std::shared_ptr<uikit::UIViewController>()>;
    void switchLanguage(const std::string& code, const RootFactory& makeRoot);
    // The direction that views created now take from their appearance: set by a switch, and at
    // launch (setDefaultLanguage) for a right-to-left language chosen before; else Unspecified.
    SemanticContentAttribute semanticContentAttribute() const { return semanticContentAttribute_; }

    // The value of `key` in the current language's table, or in the main (development language)
    // table when the resources have no folder for the current language; the key itself when the
    // chosen table has no entry for it.
    std::string localizedString(const std::string& key) const;

    // Whether the switcher knows the code, and whether that language is written right to left.
    static bool isKnownLanguage(const std::string& code);
    static bool isRightToLeft(const std::string& code);

    // The language of the main table.
    static constexpr const char* mainTableLanguage = "en";
    // User-defaults key of the stored selection.
    static constexpr const char* selectedLanguageKey = "LanguageSwitcher.selectedLanguage";

    // Forgets the default language, the forced layout direction and the tables read so far (tests; the stored selection stays).
    void reset();

    LanguageSwitcher(const LanguageSwitcher&) = delete;
    LanguageSwitcher& operator=(const LanguageSwitcher&) = delete;

private:
    LanguageSwitcher() = default;

    // Views created from now on are laid out in the direction `code` is written in.
    void forceDirectionOf(const std::string& code);

    // The table of a language folder, read on first use; nothing when the folder does not exist.
    const StringsTable* table(const std::filesystem::path& resources, const std::string& code) const;

    std::string defaultLanguage_ = mainTableLanguage;
    SemanticContentAttribute semanticContentAttribute_ = SemanticContentAttribute::Unspecified;
    // Keyed by file path, so a test that points the bundle at other resources gets fresh tables.
    mutable std::map<std::string, std::optional<StringsTable>> tables_;
};

}  // namespace platform::localization
