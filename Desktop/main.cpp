// Program entry: reads the command line, picks the engines and runs the app.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Desktop/DesktopHost.h"
#include "Desktop/DesktopOptions.h"
#include "Pravix/Shell/AppMain.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Shell/LaunchOptions.h"

namespace {

// "--set-default KEY=TEXT": text values written into the user defaults before the launch, so that a
// run can start past the first-run questions (scripts/run.sh does for its screenshot).
struct StoredDefaults {
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> remaining;  // every other argument, in order
    std::string error;
};

StoredDefaults extractStoredDefaults(const std::vector<std::string>& arguments) {
    StoredDefaults result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--set-default") {
            result.remaining.push_back(arguments[i]);
            continue;
        }
        const std::string pair = i + 1 < arguments.size() ? arguments[++i] : std::string();
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            result.error = "--set-default needs KEY=TEXT";
            return result;
        }
        result.values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    return result;
}

std::string storedDefaultsUsage() {
    return "  --set-default KEY=TEXT  store TEXT under KEY in the user defaults before the launch\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ignored;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const auto usage = [] { return pravix::launchUsage() + pravix::desktop::desktopUsage() + storedDefaultsUsage(); };
    const auto stored = extractStoredDefaults(std::vector<std::string>(argv + 1, argv + argc));
    if (!stored.error.empty()) {
        std::cerr << "pravix: " << stored.error << "\n" << usage();
        return 2;
    }
    const auto desktop = pravix::desktop::extractDesktopOptions(stored.remaining);
    if (!desktop.ok()) {
        std::cerr << "pravix: " << desktop.error << "\n" << usage();
        return 2;
    }
    const auto parse = pravix::parseLaunchOptions(desktop.remaining, executable);
    if (!parse.ok()) {
        std::cerr << "pravix: " << parse.error << "\n" << usage();
        return 2;
    }
    if (parse.options.showHelp) {
        std::cout << usage();
        return 0;
    }
    if (!stored.values.empty()) {
        platform::foundation::UserDefaults defaults(parse.options.dataDirectory, parse.options.bundleIdentifier);
        for (const auto& [key, text] : stored.values) {
            defaults.set(text, key);
        }
    }
    if (parse.options.headless) {
        if (desktop.options.screenshotFile) {
            std::cerr << "pravix: --screenshot needs the desktop window; ignored with --headless\n";
        }
        // Web views get the headless engine: no other is chosen before the launch.
        return pravix::runApp(argc, argv, parse.options, pravix::headlessRunLoop(parse.options.exitAfterSeconds));
    }
    if (!pravix::desktop::DesktopHost::openDisplay()) {
        std::cerr << "pravix: no display to open a window on (set DISPLAY, run under xvfb-run -a, or use --headless)\n";
        return 1;
    }
    // The desktop engines (WebKitGTK web views, pictures folder, clipboard, browser, beep) are in
    // place before the app makes its first web view.
    pravix::desktop::DesktopHost host(desktop.options, parse.options);
    host.install();
    return pravix::runApp(argc, argv, parse.options, host.runLoop());
}
