/*
 * Serves a resources folder: info values from Info.json, named colours from Colors.json, and paths
 * of resource and image files. Both JSON files are read on first use and cached in info_ and
 * colors_; a missing file gives no values silently, and an unreadable one prints a console line
 * and also gives none. Info values are the file's top-level keys with the block for the bundle
 * identifier under ByBundleIdentifier laid over them. Names used to build paths are checked so
 * they cannot start at the root or climb out with "..", and only regular files are returned.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/Console.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

// Top-level key whose object holds overrides per bundle identifier; it is itself left out of the
// info values.
constexpr const char* kOverridesKey = "ByBundleIdentifier";

enum class ReadOutcome { Missing, Unreadable, Read };

// The file's JSON object; Missing when there is no file, Unreadable (with the reason) otherwise.
ReadOutcome readJsonObject(const std::filesystem::path& file, JsonValue& object, std::string& reason) {
    std::error_code error;
    // An error from exists counts as Missing, so a file whose presence cannot be checked is
    // treated as absent.
    if (!std::filesystem::exists(file, error)) {
        return ReadOutcome::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "cannot open";
        return ReadOutcome::Unreadable;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The whole file is read as bytes and parsed, and only a top-level JSON object is accepted.
    auto json = JsonSerialization::jsonObject(text.str());
    if (!json) {
        reason = json.error().debugDescription;
        return ReadOutcome::Unreadable;
    }
    if (!json->is_object()) {
        reason = "not a JSON object";
        return ReadOutcome::Unreadable;
    }
    object = std::move(*json);
    return ReadOutcome::Read;
}

// A resource name may name subfolders but never leave the resources folder.
bool isContainedRelativeName(std::string_view name) {
    // A leading slash would make the path absolute, and joining it with / would then drop the
    // resources folder.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // Splits on '/' and refuses any ".." component; start may reach name.size(), so a trailing
    // slash yields an empty last part, which passes. "a/../b" is refused while "a..b" is kept.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool hasImageExtension(std::string_view name) {
    // The match is case-sensitive, so "logo.PNG" still gets .png appended by imagePathNamed.
    for (std::string_view extension : {".png", ".jpg", ".jpeg"}) {
        if (name.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Bundle::Bundle(std::optional<std::string> bundleIdentifier, std::filesystem::path resourcesDirectory)
    : bundleIdentifier_(std::move(bundleIdentifier)) {
    if (!resourcesDirectory.empty()) {
        std::error_code error;
        // The folder is made absolute at construction, so a later change of working directory does
        // not move it; if that fails the path is kept as given.
        resourcesDirectory_ = std::filesystem::absolute(resourcesDirectory, error);
        if (error) {
            resourcesDirectory_ = std::move(resourcesDirectory);
        }
    }
}

Bundle& Bundle::main() {
    // Made on first call with no identifier and no folder, so it finds nothing until configureMain
    // replaces it.
    static Bundle bundle(std::nullopt, {});
    return bundle;
}

void Bundle::configureMain(std::optional<std::string> bundleIdentifier, std::filesystem::path resourcesDirectory) {
    // Replaces the shared bundle in place, so references already taken from main() stay valid and
    // see the new identifier and folder.
    main() = Bundle(std::move(bundleIdentifier), std::move(resourcesDirectory));
}

const JsonValue& Bundle::infoDictionary() const {
    if (info_) {
        return *info_;
    }
    JsonValue file = JsonValue::object();
    if (!resourcesDirectory_.empty()) {
        std::string reason;
        auto outcome = readJsonObject(resourcesDirectory_ / "Info.json", file, reason);
        // Only an unreadable file is reported; a missing one is silent, and either leaves file an
        // empty object.
        if (outcome == ReadOutcome::Unreadable) {
            Console::print("Bundle: Info.json is unreadable (" + reason + "); no info values");
        }
        if (outcome != ReadOutcome::Read) {
            file = JsonValue::object();
        }
    }
    JsonValue info = JsonValue::object();
    for (auto it = file.begin(); it != file.end(); ++it) {
        // Copies every top-level key except the overrides block.
        if (it.key() != kOverridesKey) {
            info[it.key()] = it.value();
        }
    }
    // Overrides apply only when an identifier is set and its entry is an object, replacing
    // same-named keys: {"Name":"A","ByBundleIdentifier":{"x":{"Name":"B"}}} with identifier x
    // gives Name "B".
    if (bundleIdentifier_) {
        auto overrides = file.find(kOverridesKey);
        if (overrides != file.end() && overrides->is_object()) {
            auto forIdentifier = overrides->find(*bundleIdentifier_);
            if (forIdentifier != overrides->end() && forIdentifier->is_object()) {
                for (auto it = forIdentifier->begin(); it != forIdentifier->end(); ++it) {
                    info[it.key()] = it.value();
                }
            }
        }
        // Set last, so neither the file nor an override can change the identifier.
        info["CFBundleIdentifier"] = *bundleIdentifier_;
    }
    // Cached even when the file was missing or unreadable, so the file is read, and any console
    // line printed, once per bundle.
    info_ = std::move(info);
    return *info_;
}

std::optional<JsonValue> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    const JsonValue& info = infoDictionary();
    // A key that is absent gives nullopt; a present key of any JSON type comes back as a copy.
    auto found = info.find(std::string(key));
    if (found == info.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
    auto value = objectForInfoDictionaryKey(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::filesystem::path> Bundle::findFile(const std::filesystem::path& folder,
                                                      std::string_view relative) const {
    // Without a resources folder no lookup happens, even though a relative candidate could still
    // name a file.
    if (resourcesDirectory_.empty() || !isContainedRelativeName(relative)) {
        return std::nullopt;
    }
    std::filesystem::path candidate = folder / std::filesystem::path(std::string(relative));
    std::error_code error;
    // is_regular_file follows symbolic links and reports false on error, so folders, missing
    // entries and unreadable ones give nullopt.
    if (!std::filesystem::is_regular_file(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string fileName(name);
    if (!type.empty()) {
        fileName += ".";
        fileName += type;
    }
    // The name is checked alone and joined with its type, since a type holding '/' adds path
    // components of its own.
    if (!isContainedRelativeName(name) || !isContainedRelativeName(fileName)) {
        return std::nullopt;
    }
    // The resources folder is searched first, then its Pages subfolder, and the first regular file
    // found wins.
    if (auto found = findFile(resourcesDirectory_, fileName)) {
        return found;
    }
    return findFile(resourcesDirectory_ / "Pages", fileName);
}

std::optional<URL> Bundle::urlForResource(std::string_view name, std::string_view type) const {
    auto path = pathForResource(name, type);
    if (!path) {
        return std::nullopt;
    }
    return URL::fileURLWithPath(*path);
}

std::optional<Color> Bundle::colorNamed(std::string_view name) const {
    // Built on first call; the emplace comes first, so a missing or unreadable Colors.json leaves
    // an empty table that is not read again.
    if (!colors_) {
        colors_.emplace();
        JsonValue file;
        std::string reason;
        if (!resourcesDirectory_.empty()) {
            auto outcome = readJsonObject(resourcesDirectory_ / "Colors.json", file, reason);
            if (outcome == ReadOutcome::Unreadable) {
                Console::print("Bundle: Colors.json is unreadable (" + reason + "); no named colours");
            }
            if (outcome == ReadOutcome::Read) {
                for (auto it = file.begin(); it != file.end(); ++it) {
                    // Entries that are not strings, or strings that Color::fromHexString rejects,
                    // are skipped without a message.
                    if (!it.value().is_string()) {
                        continue;
                    }
                    if (auto color = Color::fromHexString(it.value().get<std::string>())) {
                        colors_->emplace(it.key(), *color);
                    }
                }
            }
        }
    }
    auto found = colors_->find(name);
    if (found == colors_->end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::filesystem::path> Bundle::imagePathNamed(std::string_view name) const {
    std::string fileName(name);
    // A name without .png, .jpg or .jpeg gets .png appended: "icons/star" becomes "icons/star.png"
    // under Images.
    if (!hasImageExtension(name)) {
        fileName += ".png";
    }
    // Appending .png cannot add a ".." component, so checking the name also covers fileName.
    if (!isContainedRelativeName(name)) {
        return std::nullopt;
    }
    return findFile(resourcesDirectory_ / "Images", fileName);
}

}  // namespace platform::foundation
