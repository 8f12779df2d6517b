#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform::webkit {

// Web-view preferences set by key, as the app sets them (e.g. "allowFileAccessFromFileURLs").
// Engines read them when a load starts, so a value set before loading applies to that load.
class WKPreferences {
public:
    void setValue(const std::string& key, bool value) { values_[key] = value; }
    // The value set under `key`; empty when it was never set (the engine's default applies).
    std::optional<bool> value(const std::string& key) const;
    const std::map<std::string, bool>& values() const { return values_; }

private:
    std::map<std::string, bool> values_;
};

}  // namespace platform::webkit
