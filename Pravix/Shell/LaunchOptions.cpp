/*
 * Turns the command-line arguments into LaunchOptions and works out the default data and resources
 * folders. parseLaunchOptions walks the arguments once, stops at the first bad one with an error
 * text, and fills the data and resources folders only after the loop, so they follow the final
 * bundle identifier whatever the argument order. The data root follows XDG_DATA_HOME, then HOME,
 * then a relative folder, with one subfolder per variant.
 */
#include "Pravix/Shell/LaunchOptions.h"

#include <algorithm>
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
    // The whole text must be consumed: "1.5" gives 1.5, while "2s", "inf", "nan" and "-1" give
    // nothing.
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code ignored;
    // Errors while checking, such as a missing path or no permission, count as not a directory.
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

}  // namespace

std::filesystem::path defaultDataRoot() {
    // A relative XDG_DATA_HOME is ignored, and the HOME-based default is used instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "pravix";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "pravix";
    }
    // Relative to the working directory when neither variable can be used.
    return std::filesystem::path("pravix-data");
}

std::filesystem::path defaultDataDirectory(const std::string& bundleIdentifier) {
    std::string folder = bundleIdentifier;
    // A '/' in the identifier would create nested folders, so "a/b" becomes "a_b"; "." and ".."
    // would point at the root or its parent, so they become "_".
    std::replace(folder.begin(), folder.end(), '/', '_');
    if (folder.empty() || folder == "." || folder == "..") {
        folder = "_";
    }
    return defaultDataRoot() / folder;
}

std::filesystem::path defaultResourcesDirectory(const std::filesystem::path& executablePath) {
    if (!executablePath.empty()) {
        const auto bin = executablePath.parent_path();
        // For a program at /opt/pravix/bin/pravix this tries /opt/pravix/share/pravix/Resources,
        // then /opt/pravix/bin/Resources.
        for (const auto& candidate : {bin.parent_path() / "share" / "pravix" / "Resources", bin / "Resources"}) {
            if (isDirectory(candidate)) {
                return candidate;
            }
        }
    }
    // A compile-time definition; it is used without checking that the folder exists.
    return std::filesystem::path(PRAVIX_RESOURCES_DIR);
}

std::string launchUsage() {
    return "usage: pravix [options]\n"
           "  --bundle-id ID      the app variant to run (default " +
           std::string(variants::defaultVariant) +
           ")\n"
           "  --data-dir DIR      where user defaults, favourites, recipes and other state live\n"
           "                      (default $XDG_DATA_HOME/pravix/<bundle id>, one folder per variant)\n"
           "  --resources DIR     the app's resources folder (default: ../share/pravix/Resources or\n"
           "                      Resources next to the program when there is one, else the source\n"
           "                      tree's Pravix/Resources)\n"
           "  --config FILE       JSON file with hosts, endpoint URLs, key file, store and ad ids\n"
           "  --set-default KEY=TEXT  store TEXT under KEY in the user defaults before the launch\n"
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
        const bool takesPath = argument == "--data-dir" || argument == "--resources" || argument == "--config";
        const bool takesValue = takesPath || argument == "--bundle-id" || argument == "--exit-after" ||
                                argument == "--set-default";
        // The value checks run before dispatch, so an option at the end of the arguments reports a
        // missing value instead of reading past the end.
        if (takesValue && i + 1 >= arguments.size()) {
            parse.error = argument + " needs a value";
            return parse;
        }
        if (takesPath && arguments[i + 1].empty()) {
            parse.error = argument + " needs a non-empty path";
            return parse;
        }
        // --help only sets a flag and parsing goes on, so a later bad argument still yields an
        // error.
        if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--bundle-id") {
            // A repeated option overwrites the earlier value; only --set-default accumulates.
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
        } else if (argument == "--set-default") {
            const std::string& pair = arguments[++i];
            const std::size_t equals = pair.find('=');
            // Split at the first '=', so "k=a=b" stores "a=b" under "k" and "k=" stores empty
            // text, but an empty key like "=x" is refused.
            if (equals == std::string::npos || equals == 0) {
                parse.error = "--set-default needs KEY=TEXT, got \"" + pair + "\"";
                return parse;
            }
            options.storedDefaults.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (argument == "--exit-after") {
            options.exitAfterSeconds = parseSeconds(arguments[++i]);
            if (!options.exitAfterSeconds) {
                parse.error = "--exit-after needs a number of seconds, got \"" + arguments[i] + "\"";
                return parse;
            }
        } else {
            // Anything that is not a known option, including a bare word, is an error.
            parse.error = "unknown option: " + argument;
            return parse;
        }
    }
    // value_or evaluates the default even when a folder was given; it only computes a path and
    // creates nothing.
    options.dataDirectory = dataDirectory.value_or(defaultDataDirectory(options.bundleIdentifier));
    options.resourcesDirectory = resourcesDirectory.value_or(defaultResourcesDirectory(executablePath));
    return parse;
}

}  // namespace pravix
