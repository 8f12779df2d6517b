#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"

namespace pravix {

// The query sent with every page loaded from the resources, with the onboarding-data request and
// with the legal pages: without a leading "?" and not percent-encoded (callers add both).
// Main queue only: it reads the bundle, user defaults and the key window afresh on every call.
std::string commonPageQuery();

// The URL of a page among the resources (`page`, from Bundle::urlForResource) with `query` (which
// starts with "?") percent-encoded for a query, and "#" and `fragment` after it, unencoded so that
// its "#" stays a fragment mark. Without the page the text alone is the URL, which shows nothing;
// empty when the text makes no URL.
std::optional<platform::foundation::URL> resourcePageURL(const std::optional<platform::foundation::URL>& page,
                                                         const std::string& query,
                                                         const std::optional<std::string>& fragment = std::nullopt);

}  // namespace pravix
