/*
 * Splits the desktop host's own flags from the rest of the command line and fills in the pictures
 * folder default; desktopUsage gives the matching help lines.
 */
#include "Desktop/DesktopOptions.h"

#include "Desktop/PicturesFolderStore.h"

namespace pravix::desktop {

DesktopOptionsParse extractDesktopOptions(const std::vector<std::string>& arguments)
{
    DesktopOptionsParse parse;
    std::optional<std::filesystem::path> pictures;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool screenshot = argument == "--screenshot";
        const bool picturesDir = argument == "--pictures-dir";
        if (!screenshot && !picturesDir) {
            parse.remaining.push_back(argument);
            continue;
        }
        // A flag with no following argument, or with an empty one, stops parsing at once; the
        // returned parse then holds only the arguments kept before it.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            parse.error = argument + " needs a value";
            return parse;
        }
        // The pre-increment uses up the value, so it is never passed on in remaining:
        // ["--screenshot", "a.png", "-v"] gives screenshotFile a.png and remaining ["-v"].
        const std::filesystem::path value = arguments[++i];
        if (screenshot) {
            parse.options.screenshotFile = value;
        } else {
            pictures = value;
        }
    }
    // The default folder is looked up only when no --pictures-dir was given.
    parse.options.picturesDirectory = pictures ? *pictures : PicturesFolderStore::defaultFolder();
    return parse;
}

std::string desktopUsage()
{
    return "  --screenshot FILE   write a PNG of the window once the first page has loaded, then exit\n"
           "  --pictures-dir DIR  where saved pictures go (default: your pictures folder + /Pravix)\n";
}

}  // namespace pravix::desktop
