/*
 * Keeps the app's interface language in the standard user defaults, checks codes against a fixed
 * table of known languages with their writing direction, and serves texts from per-language
 * strings tables read on first use. setDefaultLanguage stores the default on a first run and
 * otherwise reapplies a stored right-to-left direction. switchLanguage stores the new code, forces
 * the layout direction through the view appearance, then replaces the root controller in each
 * window scene. localizedString uses the current language's folder, else the main table's, else
 * returns the key.
 */
#include "Platform/Localization/LanguageSwitcher.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"

namespace platform::localization {

namespace {

// One entry of the known-language table: its code, matched exactly, and whether it is written
// right to left.
struct KnownLanguage {
    std::string_view code;
    bool rightToLeft;
};

// The languages the switcher can select, in the codes the app gives it.
constexpr std::array kKnownLanguages = {
    KnownLanguage{"en", false},      KnownLanguage{"en-GB", false},   KnownLanguage{"en-AU", false},
    KnownLanguage{"en-IN", false},   KnownLanguage{"ar", true},       KnownLanguage{"bg", false},
    KnownLanguage{"bn", false},      KnownLanguage{"ca", false},      KnownLanguage{"cs", false},
    KnownLanguage{"da", false},      KnownLanguage{"de", false},      KnownLanguage{"el", false},
    KnownLanguage{"es", false},      KnownLanguage{"es-419", false},  KnownLanguage{"es-MX", false},
    KnownLanguage{"fa", true},       KnownLanguage{"fi", false},      KnownLanguage{"fil", false},
    KnownLanguage{"fr", false},      KnownLanguage{"fr-CA", false},   KnownLanguage{"gu", false},
    KnownLanguage{"he", true},       KnownLanguage{"hi", false},      KnownLanguage{"hr", false},
    KnownLanguage{"hu", false},      KnownLanguage{"id", false},      KnownLanguage{"it", false},
    KnownLanguage{"ja", false},      KnownLanguage{"kn", false},      KnownLanguage{"ko", false},
    KnownLanguage{"ml", false},      KnownLanguage{"mr", false},      KnownLanguage{"ms", false},
    KnownLanguage{"nb", false},      KnownLanguage{"nl", false},      KnownLanguage{"pa", false},
    KnownLanguage{"pl", false},      KnownLanguage{"pt", false},      KnownLanguage{"pt-BR", false},
    KnownLanguage{"pt-PT", false},   KnownLanguage{"ro", false},      KnownLanguage{"ru", false},
    KnownLanguage{"sk", false},      KnownLanguage{"sv", false},      KnownLanguage{"sw", false},
    KnownLanguage{"ta", false},      KnownLanguage{"te", false},      KnownLanguage{"th", false},
    KnownLanguage{"tr", false},      KnownLanguage{"uk", false},      KnownLanguage{"ur", true},
    KnownLanguage{"vi", false},      KnownLanguage{"zh-Hans", false}, KnownLanguage{"zh-Hant", false},
    KnownLanguage{"zh-HK", false},
};

// Linear search with an exact, case-sensitive match, so "en-gb" is not "en-GB"; a miss gives
// nullptr.
const KnownLanguage* find(const std::string& code) {
    const auto found = std::find_if(kKnownLanguages.begin(), kKnownLanguages.end(),
                                    [&](const KnownLanguage& language) { return language.code == code; });
    return found == kKnownLanguages.end() ? nullptr : &*found;
}

}  // namespace

bool LanguageSwitcher::isKnownLanguage(const std::string& code) { return find(code) != nullptr; }

bool LanguageSwitcher::isRightToLeft(const std::string& code) {
    const KnownLanguage* language = find(code);
    return language != nullptr && language->rightToLeft;
}

LanguageSwitcher& LanguageSwitcher::shared() {
    static LanguageSwitcher instance;
    return instance;
}

void LanguageSwitcher::setDefaultLanguage(const std::string& code) {
    // An unknown default falls back to the main table's language, e.g. "xx" becomes "en".
    defaultLanguage_ = isKnownLanguage(code) ? code : mainTableLanguage;
    auto& defaults = foundation::UserDefaults::standard();
    // Only a first run stores the default; a stored selection is kept, and only a right-to-left
    // one forces a direction here.
    if (!defaults.stringForKey(selectedLanguageKey)) {
        defaults.set(defaultLanguage_, selectedLanguageKey);
    } else if (isRightToLeft(currentLanguage())) {
        // A right-to-left language chosen in an earlier run lays out this run's screens too.
        forceDirectionOf(currentLanguage());
    }
}

std::string LanguageSwitcher::currentLanguage() const {
    // A stored code that is not known, or no stored code, yields the default language.
    const auto stored = foundation::UserDefaults::standard().stringForKey(selectedLanguageKey);
    if (stored && isKnownLanguage(*stored)) {
        return *stored;
    }
    return defaultLanguage_;
}

void LanguageSwitcher::setLanguage(const std::string& code) {
    // An unknown code is stored as the main table's language, not as given.
    foundation::UserDefaults::standard().set(isKnownLanguage(code) ? code : mainTableLanguage,
                                             selectedLanguageKey);
}

void LanguageSwitcher::forceDirectionOf(const std::string& code) {
    const bool rightToLeft = isRightToLeft(code);
    // Left-to-right languages force LeftToRight rather than Unspecified, so switching from "ar" to
    // "en" undoes the right-to-left layout for new views.
    semanticContentAttribute_ =
        rightToLeft ? SemanticContentAttribute::ForceRightToLeft : SemanticContentAttribute::ForceLeftToRight;
    uikit::UIView::setAppearanceSemanticContentAttribute(rightToLeft ? uikit::UISemanticContentAttribute::ForceRightToLeft
                                                                     : uikit::UISemanticContentAttribute::ForceLeftToRight);
}

void LanguageSwitcher::switchLanguage(const std::string& code, const RootFactory& makeRoot) {
    setLanguage(code);
    // The direction comes from currentLanguage after storing, so an unknown code lays out as
    // English.
    forceDirectionOf(currentLanguage());
    // A copy: a new root may change what the application holds.
    const auto scenes = uikit::UIApplication::shared().connectedScenes();
    for (const auto& scene : scenes) {
        const auto windowScene = std::dynamic_pointer_cast<uikit::UIWindowScene>(scene);
        if (!windowScene) continue;
        // The key window is preferred; a scene without one uses its first window, and a scene with
        // no windows is skipped.
        auto window = windowScene->keyWindow();
        if (!window) {
            const auto windows = windowScene->windows();
            if (windows.empty()) continue;
            window = windows.front();
        }
        // makeRoot is called once per window, so each gets its own controller; an empty factory or
        // a null result keeps the old root.
        if (auto root = makeRoot ? makeRoot() : nullptr) window->setRootViewController(std::move(root));
    }
}

const StringsTable* LanguageSwitcher::table(const std::filesystem::path& resources,
                                            const std::string& code) const {
    // E.g. resources "/R" and code "fr" look in "/R/fr.lproj/Localizable.strings".
    const std::filesystem::path folder = resources / (code + ".lproj");
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) {
        return nullptr;
    }
    const std::string file = (folder / "Localizable.strings").string();
    // Tables are cached by full path, an empty one from an unreadable file included, so each file
    // is read once until reset.
    auto cached = tables_.find(file);
    if (cached == tables_.end()) {
        std::string error;
        auto loaded = StringsTable::load(file, &error);
        if (!loaded) {
            // A folder without a usable table still counts as the language's own: its keys stay
            // untranslated rather than silently showing another language.
            foundation::Console::print("strings table unreadable: " + error);
            loaded = StringsTable();
        }
        cached = tables_.emplace(file, std::move(loaded)).first;
    }
    // The pointer stays valid while the map keeps the entry, that is until reset clears tables_.
    return &*cached->second;
}

std::string LanguageSwitcher::localizedString(const std::string& key) const {
    const std::filesystem::path& resources = foundation::Bundle::main().resourcesDirectory();
    const StringsTable* chosen = table(resources, currentLanguage());
    // Falls back only when the current language has no folder; a folder whose table is empty still
    // wins.
    if (chosen == nullptr) {
        chosen = table(resources, mainTableLanguage);
    }
    if (chosen == nullptr) {
        return key;
    }
    return chosen->value(key).value_or(key);
}

void LanguageSwitcher::reset() {
    defaultLanguage_ = mainTableLanguage;
    semanticContentAttribute_ = SemanticContentAttribute::Unspecified;
    uikit::UIView::setAppearanceSemanticContentAttribute(uikit::UISemanticContentAttribute::Unspecified);
    // Clearing tables_ makes pointers returned by table earlier dangle.
    tables_.clear();
}

}  // namespace platform::localization
