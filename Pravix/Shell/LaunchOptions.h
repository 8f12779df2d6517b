#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pravix {

// What the program was asked to do, from its command line.
struct LaunchOptions {
    std::string bundleIdentifier;               // the running variant
    std::filesystem::path dataDirectory;        // user defaults and other state
    std::filesystem::path resourcesDirectory;   // the app's resources folder
    std::optional<std::filesystem::path> configFile;
    bool headless = false;                      // headless engines, no window
    std::optional<double> exitAfterSeconds;     // stop the run loop after this long
    bool showHelp = false;
    // "--set-default KEY=TEXT": texts written into the user defaults before the launch, in order
    // (so that a run can start past the first-run questions).
    std::vector<std::pair<std::string, std::string>> storedDefaults;
};

// The outcome of reading the command line: options, or a message for a bad one.
struct LaunchOptionsParse {
    LaunchOptions options;
    std::string error;  // empty when the command line was fine

    bool ok() const { return error.empty(); }
};

// Reads the arguments after the program name. Defaults: bundle identifier of the default variant,
// its data under defaultDataDirectory(bundle identifier), the resources found by
// defaultResourcesDirectory. Options that name a file or folder refuse an empty value.
LaunchOptionsParse parseLaunchOptions(const std::vector<std::string>& arguments,
                                      const std::filesystem::path& executablePath = {});

// The resources next to an installed program (<prefix>/share/pravix/Resources, <bin>/Resources),
// else the ones in the source tree the program was built from.
std::filesystem::path defaultResourcesDirectory(const std::filesystem::path& executablePath);
// $XDG_DATA_HOME/pravix, else $HOME/.local/share/pravix, else ./pravix-data: the folder that
// holds each variant's data folder.
std::filesystem::path defaultDataRoot();
// The data folder of one bundle identifier under defaultDataRoot(), so that variants never share
// state: the identifier with every "/" made "_" (and "_" for "." or "..").
std::filesystem::path defaultDataDirectory(const std::string& bundleIdentifier);

// The --help text.
std::string launchUsage();

}  // namespace pravix
