/*
 * Starts the app process: installs an optional configuration file, then configures the platform
 * from the launch options and hands control to the UIKit application main with the app and scene
 * delegates. Setup order matters: the bundle comes first, user defaults must exist before the
 * --set-default texts are written, and the storyboard classes are registered before the
 * application starts instantiating scenes. headlessRunLoop supplies the run loop when no window is
 * shown.
 */
#include "Pravix/Shell/AppMain.h"

#include <iostream>
#include <memory>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ImageLoader/ImageCache.h"
#include "Platform/UIKit/UIApplication.h"
#include "Pravix/Features/CloudServices.h"
#include "Pravix/Shell/AppClasses.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/SceneDelegate.h"
#include "Pravix/Shell/StartupChecks.h"

namespace pravix {

bool installAppConfiguration(const LaunchOptions& options) {
    if (!options.configFile) {
        return true;
    }
    // The path is only read here; nothing is created on disk before a bad file stops the run.
    AppConfigLoad load = loadAppConfigFile(options.configFile->string());
    if (!load.ok()) {
        std::cerr << "pravix: " << load.error << "\n";
        return false;
    }
    for (const auto& warning : load.warnings) {
        // Warnings get the file path here because loadAppConfigFile prefixes only its error.
        std::cerr << "pravix: " << options.configFile->string() << ": " << warning << "\n";
    }
    setAppConfig(std::move(load.config));
    return true;
}

int runApp(int argc, char** argv, const LaunchOptions& options, std::function<int()> runLoop) {

    platform::foundation::Bundle::configureMain(options.bundleIdentifier, options.resourcesDirectory);
    for (const auto& warning : startupWarnings(options)) {
        std::cerr << "pravix: " << warning << "\n";
    }
    platform::foundation::UserDefaults::configure(options.dataDirectory, options.bundleIdentifier);
    for (const auto& [key, text] : options.storedDefaults) {
        // Written after UserDefaults is configured and before launch, so each given text
        // overwrites whatever the key held from earlier runs.
        platform::foundation::UserDefaults::standard().set(text, key);
    }
    platform::foundation::Device::current().configure(options.dataDirectory);
    // Favourite thumbnails stay on disk as downloaded, so the grid shows them without the network.
    platform::imageloader::ImageCache::shared().setDiskDirectory(options.dataDirectory / "Caches" / "Images");
    configureCloudServices(options.dataDirectory);
    // Must precede UIApplicationMain, which instantiates storyboard scenes by the registered class
    // names.
    registerAppClasses();

    return platform::uikit::UIApplicationMain(
        argc, argv, std::make_shared<AppDelegate>(), [] { return std::make_shared<SceneDelegate>(); },
        std::move(runLoop));
}

std::function<int()> headlessRunLoop(std::optional<double> exitAfterSeconds) {
    return [exitAfterSeconds] {
        auto& queue = platform::dispatch::MainQueue::shared();
        if (exitAfterSeconds) {
            // The predicate never says stop, so runUntil returns only when the time is up and the
            // loop then returns status 0.
            queue.runUntil([] { return false; }, *exitAfterSeconds);
            return 0;
        }
        // Without a limit the queue runs in hour-long slices forever and this function never
        // returns.
        for (;;) {
            queue.runUntil([] { return false; }, 3600);
        }
    };
}

}  // namespace pravix
