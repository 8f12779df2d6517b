#pragma once

#include <functional>
#include <optional>

#include "Pravix/Shell/LaunchOptions.h"

namespace pravix {

// Reads the configuration file of the options, if any, and makes it the app's; its warnings are
// told on standard error. False (with the reason told) when the file cannot be used: the run stops
// then, before anything is made on disk.
bool installAppConfiguration(const LaunchOptions& options);

// Configures the platform for the options (bundle, user defaults with the texts to store first,
// device, the storyboard's classes), then launches the application and runs `runLoop`, whose
// status it returns. The configuration is expected to be installed (installAppConfiguration) and
// the data folder in place (prepareDataDirectory). The start-up warnings are told and the run goes
// on. Problems are told on standard error; the app's own console lines go to standard output.
int runApp(int argc, char** argv, const LaunchOptions& options, std::function<int()> runLoop);

// A run loop for the headless engines: iterates the GLib main context through the main queue
// until `exitAfterSeconds` of real time have passed, or for ever without a limit.
std::function<int()> headlessRunLoop(std::optional<double> exitAfterSeconds);

}  // namespace pravix
