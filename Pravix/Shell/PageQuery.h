#pragma once

#include <string>

namespace pravix {

// The query sent with every page loaded from the resources, with the onboarding-data request and
// with the legal pages: without a leading "?" and not percent-encoded (callers add both).
// Main queue only: it reads the bundle, user defaults and the key window afresh on every call.
std::string commonPageQuery();

}  // namespace pravix
