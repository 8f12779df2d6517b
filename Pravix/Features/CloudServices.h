#pragma once

#include <filesystem>

namespace pravix {

// Points the document database and both sign-in services at what the app configuration names:
// the profile documents in `dataDirectory` or on the configured PostgreSQL server, the Apple and
// Google providers and client ids, and whether sign-in pages are followed by the app itself.
// Called once at launch, after the configuration is installed.
void configureCloudServices(const std::filesystem::path& dataDirectory);

}  // namespace pravix
