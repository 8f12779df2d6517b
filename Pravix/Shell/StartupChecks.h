#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Pravix/Shell/LaunchOptions.h"

namespace pravix {

// Checks made before the launch, so that a run set up wrongly says so at once on standard error
// instead of later in the console or not at all.

// Makes the data folder (and its parents) when missing. A folder that cannot be made, is not a
// folder or cannot be written to gives a message; the app then does not start, since every value
// it stored would be lost.
std::string prepareDataDirectory(const std::filesystem::path& folder);

// What is worth a warning but still lets the app run: a bundle identifier that is no variant (it
// takes the default of every per-variant choice), and a payload-encryption key file that is
// missing, unreadable or of a size the cipher refuses (pages that ask for encryption get no
// answer). Call it with the configuration and the main bundle in place.
std::vector<std::string> startupWarnings(const LaunchOptions& options);

}  // namespace pravix
