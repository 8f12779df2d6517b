// Program entry: reads the command line, picks the engines and runs the app.
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Pravix/Shell/AppMain.h"
#include "Pravix/Shell/LaunchOptions.h"

int main(int argc, char** argv) {
    std::error_code ignored;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const auto parse = pravix::parseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc), executable);
    if (!parse.ok()) {
        std::cerr << "pravix: " << parse.error << "\n" << pravix::launchUsage();
        return 2;
    }
    if (parse.options.showHelp) {
        std::cout << pravix::launchUsage();
        return 0;
    }
    if (!parse.options.headless) {
        std::cerr << "pravix: the desktop window is not built yet; running headless\n";
    }
    // Web views get the headless engine unless another is chosen before the launch.
    return pravix::runApp(argc, argv, parse.options, pravix::headlessRunLoop(parse.options.exitAfterSeconds));
}
