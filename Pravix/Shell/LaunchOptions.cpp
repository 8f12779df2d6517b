#include "Pravix/Shell/LaunchOptions.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace {

std::optional<double> parseSeconds(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

}  // namespace

std::filesystem::path defaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "pravix";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "pravix";
    }
    return std::filesystem::path("pravix-data");
}

std::filesystem::path defaultResourcesDirectory(const std::filesystem::path& executablePath) {
    if (!executablePath.empty()) {
        const auto bin = executablePath.parent_path();
        for (const auto& candidate : {bin.parent_path() / "share" / "pravix" / "Resources", bin / "Resources"}) {
            if (isDirectory(candidate)) {
                return candidate;
            }
        }
    }
    return std::filesystem::path(PRAVIX_RESOURCES_DIR);
}

std::string launchUsage() {
    return "usage: pravix [options]\n"
           "  --bundle-id ID      the app variant to run (default " +
           std::string(variants::defaultVariant) +
           ")\n"
           "  --data-dir DIR      where user defaults and other state live\n"
           "                      (default $XDG_DATA_HOME/pravix)\n"
           "  --resources DIR     the app's resources folder (default: the installed or built ones)\n"
           "  --config FILE       JSON file with hosts, endpoint URLs, store and ad ids\n"
           "  --headless          run on the headless engines, without a window\n"
           "  --exit-after SECS   quit after this many seconds\n"
           "  --help              show this text\n";
}

LaunchOptionsParse parseLaunchOptions(const std::vector<std::string>& arguments,
                                      const std::filesystem::path& executablePath) {
    LaunchOptionsParse parse;
    LaunchOptions& options = parse.options;
    options.bundleIdentifier = variants::defaultVariant;
    std::optional<std::filesystem::path> dataDirectory;
    std::optional<std::filesystem::path> resourcesDirectory;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--bundle-id" || argument == "--data-dir" ||
                                argument == "--resources" || argument == "--config" ||
                                argument == "--exit-after";
        if (takesValue && i + 1 >= arguments.size()) {
            parse.error = argument + " needs a value";
            return parse;
        }
        if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--bundle-id") {
            options.bundleIdentifier = arguments[++i];
            if (options.bundleIdentifier.empty()) {
                parse.error = "--bundle-id needs a non-empty identifier";
                return parse;
            }
        } else if (argument == "--data-dir") {
            dataDirectory = arguments[++i];
        } else if (argument == "--resources") {
            resourcesDirectory = arguments[++i];
        } else if (argument == "--config") {
            options.configFile = arguments[++i];
        } else if (argument == "--exit-after") {
            options.exitAfterSeconds = parseSeconds(arguments[++i]);
            if (!options.exitAfterSeconds) {
                parse.error = "--exit-after needs a number of seconds, got \"" + arguments[i] + "\"";
                return parse;
            }
        } else {
            parse.error = "unknown option: " + argument;
            return parse;
        }
    }
    options.dataDirectory = dataDirectory.value_or(defaultDataDirectory());
    options.resourcesDirectory = resourcesDirectory.value_or(defaultResourcesDirectory(executablePath));
    return parse;
}

}  // namespace pravix
