// Program entry: reads the command line, picks the engines and runs the app.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Desktop/DesktopHost.h"
#include "Desktop/DesktopOptions.h"
#include "Desktop/WindowScreenshot.h"
#include "Pravix/Shell/AppMain.h"
#include "Pravix/Shell/LaunchOptions.h"
#include "Pravix/Shell/StartupChecks.h"

int main(int argc, char** argv) {
    std::error_code ignored;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const auto usage = [] { return pravix::launchUsage() + pravix::desktop::desktopUsage(); };
    const auto desktop = pravix::desktop::extractDesktopOptions(std::vector<std::string>(argv + 1, argv + argc));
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
    // A run that cannot keep its picture, or cannot take one at all, stops before it starts.
    if (desktop.options.screenshotFile) {
        if (parse.options.headless) {
            std::cerr << "pravix: --screenshot needs the desktop window; it cannot be used with --headless\n";
            return 2;
        }
        if (const auto problem = pravix::desktop::WindowScreenshot::targetProblem(*desktop.options.screenshotFile);
            !problem.empty()) {
            std::cerr << "pravix: " << problem << "\n";
            return 2;
        }
    }
    // A start that fails leaves no data folder behind: the configuration is read first.
    if (!pravix::installAppConfiguration(parse.options)) {
        return 2;
    }
    // Before anything opens a store in it: a data folder that cannot be used stops the run.
    if (const std::string problem = pravix::prepareDataDirectory(parse.options.dataDirectory); !problem.empty()) {
        std::cerr << "pravix: " << problem << " (choose another with --data-dir)\n";
        return 2;
    }
    if (parse.options.headless) {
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
