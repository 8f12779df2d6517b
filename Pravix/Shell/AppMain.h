#pragma once

#include <functional>
#include <optional>

#include "Pravix/Shell/LaunchOptions.h"

namespace pravix {

// Configures the platform for the options (app configuration, bundle, user defaults with the texts
// to store first, device, the storyboard's classes), then launches the application and runs
// `runLoop`, whose status it returns. A configuration file that cannot be used stops it with status
// 2 before the launch; the start-up warnings are told and the run goes on. The data folder is
// expected to be in place (prepareDataDirectory). Problems are told on standard error; the app's
// own console lines go to standard output.
int runApp(int argc, char** argv, const LaunchOptions& options, std::function<int()> runLoop);

// A run loop for the headless engines: iterates the GLib main context through the main queue
// until `exitAfterSeconds` of real time have passed, or for ever without a limit.
std::function<int()> headlessRunLoop(std::optional<double> exitAfterSeconds);

}  // namespace pravix
