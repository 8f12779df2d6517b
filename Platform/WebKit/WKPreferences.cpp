/*
 * Looks up a preference by key in the map that setValue fills, empty when never set.
 */
#include "Platform/WebKit/WKPreferences.h"

namespace platform::webkit {

std::optional<bool> WKPreferences::value(const std::string& key) const
{
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<bool>(found->second);
}

}  // namespace platform::webkit
