#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravix::desktop {

// The desktop host's own command-line options, taken out before the app reads the rest.
struct DesktopOptions {
    // Write a PNG of the window once the first page has loaded, then exit.
    std::optional<std::filesystem::path> screenshotFile;
    // Where the photo library saves pictures.
    std::filesystem::path picturesDirectory;
};

struct DesktopOptionsParse {
    DesktopOptions options;
    std::vector<std::string> remaining;  // every other argument, in order
    std::string error;                   // empty when the options were fine

    bool ok() const { return error.empty(); }
};

// Takes "--screenshot FILE" and "--pictures-dir DIR" out of `arguments` (the last one given wins).
// The pictures folder defaults to the user's XDG pictures folder + "/Pravix".
DesktopOptionsParse extractDesktopOptions(const std::vector<std::string>& arguments);

// The lines of --help for these options.
std::string desktopUsage();

}  // namespace pravix::desktop
