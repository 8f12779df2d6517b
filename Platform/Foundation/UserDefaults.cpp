/*
 * Implements the settings object. Every read comes from the in-memory map values_, which
 * UserDefaultsStore::open fills when a store is opened. Every set or remove goes to the store
 * first, when there is one, and then updates the map. The typed getters convert between kinds with
 * the local parsers below, falling back to 0, false or empty. standard() hands out one
 * process-wide instance that configure() and configureVolatile() repoint in place.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/UserDefaultsStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace platform::foundation {

namespace {

// Without this a '/' would make the identifier a subfolder path; for example "a/b" gives
// "a_b.sqlite".
std::string storeFileName(const std::string& bundleIdentifier) {
    std::string name = bundleIdentifier;
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".sqlite";
}

// Returns empty when the text is all blanks; otherwise " 7\n" gives "7".
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole decimal integer, with an optional sign and surrounding blanks.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    // std::from_chars takes no leading '+', so it is dropped here. A '-' right after it is
    // refused, because from_chars would otherwise read "+-5" as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used, so "12abc" is refused. An out-of-range value such as
    // "99999999999999999999" gives an error and is refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A whole finite decimal number ("3.5", "-1e3"), with an optional sign and surrounding blanks.
std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // isfinite refuses "inf" and "nan", which from_chars accepts.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Converting a double outside the int64 range is undefined behaviour, so such values are clamped
// first and NaN gives 0. The limit is 2^63, so 1e19 gives the maximum. -2^63 itself is exact and
// converts directly, and -3.9 gives -3.
std::int64_t truncatedToInteger(double value) {
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The cast to unsigned char keeps bytes above 0x7F valid arguments for tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

UserDefaults::UserDefaults() = default;

UserDefaults::UserDefaults(const std::filesystem::path& dataDir, const std::string& bundleIdentifier) {
    openStore(dataDir, bundleIdentifier);
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    // Never destroyed: shared stores and services keep this reference for the life of the process.
    static UserDefaults* instance = new UserDefaults();
    return *instance;
}

void UserDefaults::configure(const std::filesystem::path& dataDir, const std::string& bundleIdentifier) {
    standard().openStore(dataDir, bundleIdentifier);
}

void UserDefaults::configureVolatile() {
    UserDefaults& defaults = standard();
    // Clearing storeRequested_ makes the instance volatile by choice, so later sets report true.
    defaults.store_.reset();
    defaults.storeRequested_ = false;
    defaults.values_.clear();
}

void UserDefaults::openStore(const std::filesystem::path& dataDir, const std::string& bundleIdentifier) {
    // Close the old store before opening: both could be the same file.
    store_.reset();
    // open fills values_ through its reference, so the map is emptied first. Setting
    // storeRequested_ before the call means a null store afterwards counts as a failure.
    values_.clear();
    storeRequested_ = true;
    store_ = UserDefaultsStore::open(dataDir / "Preferences" / storeFileName(bundleIdentifier), values_);
}

std::filesystem::path UserDefaults::storePath() const { return store_ ? store_->path() : std::filesystem::path(); }

std::optional<PropertyList> UserDefaults::objectForKey(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    const PropertyList& value = found->second;
    switch (value.kind()) {
    case PropertyList::Kind::String:
        return *value.stringIf();
    case PropertyList::Kind::Integer:
        return std::to_string(*value.asInteger());
    case PropertyList::Kind::Double: {
        char buffer[32];
        // 32 bytes hold the shortest round-trip text of a double; 3.0 gives "3".
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value.asDouble());
        return error == std::errc() ? std::optional<std::string>(std::string(buffer, end)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return 0;
    }
    const PropertyList& value = found->second;
    switch (value.kind()) {
    case PropertyList::Kind::Integer:
        return *value.asInteger();
    case PropertyList::Kind::Double:
        return truncatedToInteger(*value.asDouble());
    case PropertyList::Kind::Bool:
        return *value.asBool() ? 1 : 0;
    case PropertyList::Kind::String:
        // The integer parse comes first, so a large whole number keeps its exact value instead of
        // passing through a double. "3.9" then falls to the double parse and gives 3, and "1e3"
        // gives 1000.
        if (auto number = parseInteger(*value.stringIf())) {
            return *number;
        }
        if (auto number = parseDouble(*value.stringIf())) {
            return truncatedToInteger(*number);
        }
        return 0;
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return 0.0;
    }
    const PropertyList& value = found->second;
    switch (value.kind()) {
    case PropertyList::Kind::Integer:
    case PropertyList::Kind::Double:
        return *value.asDouble();
    case PropertyList::Kind::Bool:
        return *value.asBool() ? 1.0 : 0.0;
    case PropertyList::Kind::String:
        return parseDouble(*value.stringIf()).value_or(0.0);
    default:
        return 0.0;
    }
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return false;
    }
    const PropertyList& value = found->second;
    switch (value.kind()) {
    case PropertyList::Kind::Bool:
        return *value.asBool();
    case PropertyList::Kind::Integer:
    case PropertyList::Kind::Double:
        return *value.asDouble() != 0.0;
    case PropertyList::Kind::String: {
        // Trimming lets " yes " match. "0.0" parses to zero and gives false, and text that is
        // neither a word nor a number, such as "on", gives false.
        std::string_view text = trimmed(*value.stringIf());
        if (equalsIgnoringCase(text, "YES") || equalsIgnoringCase(text, "true")) {
            return true;
        }
        auto number = parseDouble(text);
        return number && *number != 0.0;
    }
    default:
        return false;
    }
}

std::optional<PropertyList::Data> UserDefaults::dataForKey(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : found->second.asData();
}

std::optional<PropertyList::Array> UserDefaults::arrayForKey(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : found->second.asArray();
}

std::optional<PropertyList::Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : found->second.asDictionary();
}

PropertyList::Dictionary UserDefaults::dictionaryRepresentation() const {
    return PropertyList::Dictionary(values_.begin(), values_.end());
}

bool UserDefaults::set(PropertyList value, const std::string& key) {
    // The store result is taken before the map changes, and the map is updated even when the write
    // fails. With no store, the result tells a volatile-by-choice instance (true) from one whose
    // store failed to open (false).
    bool persisted = store_ ? store_->write(key, value) : !storeRequested_;
    values_.insert_or_assign(key, std::move(value));
    return persisted;
}

bool UserDefaults::removeObjectForKey(const std::string& key) {
    // As in set, the key leaves memory whatever the store reports.
    bool persisted = store_ ? store_->remove(key) : !storeRequested_;
    values_.erase(key);
    return persisted;
}

}  // namespace platform::foundation
