#pragma once

#include "Platform/Foundation/Color.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/URL.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// The app's bundle: its identifier, chosen at launch (one executable serves every variant), and
// its resources folder.
//
// Resources folder layout:
//   Info.json     info values: {"CFBundleDisplayName": "Pravix", "CFBundleShortVersionString":
//                 "1.0", "CFBundleVersion": "1", "ByBundleIdentifier": {"<identifier>":
//                 {"CFBundleDisplayName": "..."}}}; the members under the running identifier
//                 replace the top-level ones; "CFBundleIdentifier" is always the chosen identifier.
//   Colors.json   named colours: {"BackgroundColor1": "#RRGGBB" or "#RRGGBBAA", ...}
//   Images/       named images: <name>.png
//   Pages/        HTML pages, found by urlForResource like files at the top.
//
// Files are read on first use and kept. Main queue only.
class Bundle {
public:
    // `bundleIdentifier` empty: the bundle has none.
    Bundle(std::optional<std::string> bundleIdentifier, std::filesystem::path resourcesDirectory);

    // The process-wide bundle. Before configureMain() it has no identifier and no resources. The
    // reference stays valid across configureMain() calls.
    static Bundle& main();
    // Called once at launch (tests may call it again).
    static void configureMain(std::optional<std::string> bundleIdentifier,
                              std::filesystem::path resourcesDirectory);

    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    const std::filesystem::path& resourcesDirectory() const { return resourcesDirectory_; }

    // The info values as one JSON object (empty when Info.json is missing or unreadable; the
    // reason is printed once on the console).
    const JsonValue& infoDictionary() const;
    // object(forInfoDictionaryKey:)
    std::optional<JsonValue> objectForInfoDictionaryKey(std::string_view key) const;
    // The info value when it is text.
    std::optional<std::string> infoString(std::string_view key) const;

    // url(forResource:withExtension:): the file "<name>.<type>" (just "<name>" when `type` is
    // empty) in the resources folder, else in Resources/Pages. `name` may hold subfolders
    // ("newplayer/recipeDetail"). Empty when there is no such regular file, or when the name is
    // empty, absolute, or has a ".." segment (nothing outside the resources folder is served).
    std::optional<URL> urlForResource(std::string_view name, std::string_view type) const;
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;

    // The named colour of Colors.json; empty when missing or not a "#RRGGBB[AA]" text.
    std::optional<Color> colorNamed(std::string_view name) const;
    // The file of a named image: Images/<name>.png, or Images/<name> when the name already ends in
    // ".png", ".jpg" or ".jpeg"; the same refusals as urlForResource.
    std::optional<std::filesystem::path> imagePathNamed(std::string_view name) const;

private:
    std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, std::string_view relative) const;

    std::optional<std::string> bundleIdentifier_;
    std::filesystem::path resourcesDirectory_;
    mutable std::optional<JsonValue> info_;
    mutable std::optional<std::map<std::string, Color, std::less<>>> colors_;
};

}  // namespace platform::foundation
