/*
 * Builds AppConfig values from JSON text or a file by laying the given keys over the compiled-in
 * defaults, and holds the one configuration in force for the process. A static key table maps each
 * JSON key to a setter that checks the value's type and form and writes one AppConfig member.
 * Every problem with a single key becomes a warning and leaves that member's default. Only
 * unreadable input or a non-object root is an error. The process-wide config starts as the
 * defaults and is replaced whole by setAppConfig.
 */
#include "Pravix/Shell/AppConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "Platform/OpenIDConnect/AuthorizationFlow.h"

namespace pravix {

namespace {

// Placeholders in the ad service's own forms; the maker's real ids come from a config file.
constexpr const char* kAdAccount = "ca-app-pub-0000000000000000";

// Application ids join the account and number with '~', unit ids with '/'; the default maps below
// are built from these two forms.
std::string adAppId(const char* number) { return std::string(kAdAccount) + "~" + number; }
std::string adUnitId(const char* number) { return std::string(kAdAccount) + "/" + number; }

using Json = nlohmann::json;
using Setter = std::function<std::string(AppConfig&, const Json&)>;  // returns a problem, or ""

// A base URL is a scheme, a host and an optional port; the endpoints' paths are fixed by the app.
// Read by hand rather than with std::regex, whose matcher recurses once per character and ran out
// of stack on a host of some thousands of characters.
bool isBaseURL(std::string_view text) {
    if (text.starts_with("https://")) {
        text.remove_prefix(8);
    } else if (text.starts_with("http://")) {
        text.remove_prefix(7);
    } else {
        return false;
    }
    // Only one trailing slash is allowed: any other '/', such as a path or a second slash, fails
    // the host or port check below.
    if (text.ends_with('/')) {
        text.remove_suffix(1);
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHostChar = [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-';
    };
    // Everything before the first colon is the host, so "localhost:8080" gives host "localhost"
    // and port "8080"; a second colon lands in the port and fails its digit check.
    const std::size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (host.empty() || !std::all_of(host.begin(), host.end(), isHostChar)) {
        return false;
    }
    if (colon == std::string_view::npos) {
        return true;
    }
    // The port must be one to five digits, so "host:" with nothing after the colon is refused.
    const std::string_view port = text.substr(colon + 1);
    return !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), isDigit);
}

// Each setter factory captures a pointer to the AppConfig member it writes; on a bad value it
// returns the problem text and leaves the member untouched.
Setter text(std::string AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_string()) {
            return "must be a string";
        }
        config.*member = value.get<std::string>();
        return "";
    };
}

Setter baseURL(std::string AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_string() || !isBaseURL(value.get<std::string>())) {
            return "must be a URL of scheme http or https, a host and an optional port";
        }
        std::string url = value.get<std::string>();
        // url is never empty here, because isBaseURL refuses an empty host, so back() has a
        // character to read.
        if (url.back() == '/') {
            url.pop_back();
        }
        config.*member = url;
        return "";
    };
}

// A sign-in endpoint: https anywhere, plain http only on this machine; `optional` also takes "".
Setter signInURL(std::string AppConfig::*member, bool optional) {
    // The empty string passes only when `optional` is set; otherwise the endpoint rule of the
    // sign-in flow decides.
    return [member, optional](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_string() || !((optional && value.get<std::string>().empty()) ||
                                    platform::openidconnect::AuthorizationFlow::isAcceptableEndpoint(value.get<std::string>()))) {
            return "must be an https URL, or an http URL on 127.0.0.1 or localhost";
        }
        config.*member = value.get<std::string>();
        return "";
    };
}

Setter databaseURL(std::string AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        // url is read only when the value is a string, so a number or null reaches the check below
        // as empty text and is still refused by the is_string test.
        const std::string url = value.is_string() ? value.get<std::string>() : std::string();
        if (!value.is_string() ||
            !(url.empty() || url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)) {
            return "must be empty or a postgresql:// URL";
        }
        config.*member = url;
        return "";
    };
}

Setter flag(bool AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_boolean()) {
            return "must be true or false";
        }
        config.*member = value.get<bool>();
        return "";
    };
}

// The map is built in a local and assigned only at the end, so one non-string entry leaves the
// whole previous map in place rather than a partial one.
Setter textMap(std::map<std::string, std::string> AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_object()) {
            return "must be an object of strings";
        }
        std::map<std::string, std::string> result;
        for (const auto& [key, item] : value.items()) {
            if (!item.is_string()) {
                return "must be an object of strings";
            }
            result[key] = item.get<std::string>();
        }
        // The file's map replaces the default map entirely instead of merging with it, so any
        // bundle identifier it leaves out has no entry afterwards.
        config.*member = std::move(result);
        return "";
    };
}

// As with textMap, the list is assigned only when every element is a string.
Setter textList(std::vector<std::string> AppConfig::*member) {
    return [member](AppConfig& config, const Json& value) -> std::string {
        if (!value.is_array()) {
            return "must be an array of strings";
        }
        std::vector<std::string> result;
        for (const auto& item : value) {
            if (!item.is_string()) {
                return "must be an array of strings";
            }
            result.push_back(item.get<std::string>());
        }
        config.*member = std::move(result);
        return "";
    };
}

// Built once on first use; a JSON key not in this table is reported as unknown, and each member
// needs exactly one entry here to be settable from a file.
const std::map<std::string, Setter>& keyTable() {
    static const std::map<std::string, Setter> table = {
        {"bridgeHost", text(&AppConfig::bridgeHost)},
        {"signUpHost", text(&AppConfig::signUpHost)},
        {"secondPrivacyHost", text(&AppConfig::secondPrivacyHost)},
        {"storiesHost", text(&AppConfig::storiesHost)},
        {"appStoreHost", text(&AppConfig::appStoreHost)},
        {"appStoreDeveloperId", text(&AppConfig::appStoreDeveloperId)},
        {"appStoreIds", textMap(&AppConfig::appStoreIds)},
        {"tokenBaseURL", baseURL(&AppConfig::tokenBaseURL)},
        {"generationBaseURL", baseURL(&AppConfig::generationBaseURL)},
        {"onboardingBaseURL", baseURL(&AppConfig::onboardingBaseURL)},
        {"generationAccessKey", text(&AppConfig::generationAccessKey)},
        {"keyFilePath", text(&AppConfig::keyFilePath)},
        {"documentDatabaseURL", databaseURL(&AppConfig::documentDatabaseURL)},
        {"appleSignInIssuer", signInURL(&AppConfig::appleSignInIssuer, false)},
        {"appleSignInClientId", text(&AppConfig::appleSignInClientId)},
        {"appleCredentialStateURL", signInURL(&AppConfig::appleCredentialStateURL, true)},
        {"googleSignInIssuer", signInURL(&AppConfig::googleSignInIssuer, false)},
        {"googleSignInClientId", text(&AppConfig::googleSignInClientId)},
        {"signInFollowsAuthorizationURL", flag(&AppConfig::signInFollowsAuthorizationURL)},
        {"adApplicationIds", textMap(&AppConfig::adApplicationIds)},
        {"interstitialUnitIds", textMap(&AppConfig::interstitialUnitIds)},
        {"rewardedUnitIds", textMap(&AppConfig::rewardedUnitIds)},
        {"adTestDeviceIdentifiers", textList(&AppConfig::adTestDeviceIdentifiers)},
    };
    return table;
}

// A function-local static: made with the defaults on first use, so appConfig works before any file
// is installed.
AppConfig& installedConfig() {
    static AppConfig config;
    return config;
}

}  // namespace

std::map<std::string, std::string> AppConfig::defaultAppStoreIds() {
    return {
        {"com.dovrel.tessaly", "1000000001"}, {"com.dovrel.brimwell", "1000000002"},
        {"com.dovrel.quenfor", "1000000003"}, {"com.dovrel.morrant", "1000000004"},
        {"com.dovrel.ostvig", "1000000005"},  {"com.dovrel.kelpiro", "1000000006"},
        {"com.dovrel.suvane", "1000000007"},  {"com.dovrel.halbrin", "1000000008"},
        {"com.dovrel.zentaro", "1000000009"}, {"com.dovrel.wuldane", "1000000010"},
        {"com.dovrel.nivomar", "1000000011"}, {"default", "1000000000"},
    };
}

std::map<std::string, std::string> AppConfig::defaultAdApplicationIds() {
    return {
        {"com.dovrel.tessaly", adAppId("0000000001")},
        {"com.dovrel.brimwell", adAppId("0000000002")},
        // These two variants share one ads account entry.
        {"com.dovrel.quenfor", adAppId("0000000003")},
        {"com.dovrel.morrant", adAppId("0000000003")},
        {"com.dovrel.ostvig", adAppId("0000000005")},
        {"com.dovrel.kelpiro", adAppId("0000000006")},
        {"com.dovrel.suvane", adAppId("0000000007")},
        {"com.dovrel.zentaro", adAppId("0000000009")},
        // This variant's application id was issued as the same value as its interstitial unit.
        {"com.dovrel.wuldane", adUnitId("2000000010")},
        {"com.dovrel.nivomar", adAppId("0000000011")},
    };
}

std::map<std::string, std::string> AppConfig::defaultInterstitialUnitIds() {
    return {
        {"com.dovrel.tessaly", adUnitId("2000000001")},
        {"com.dovrel.brimwell", adUnitId("2000000002")},
        {"com.dovrel.quenfor", adUnitId("2000000003")},
        {"com.dovrel.morrant", adUnitId("2000000003")},
        {"com.dovrel.ostvig", adUnitId("2000000005")},
        {"com.dovrel.kelpiro", adUnitId("2000000006")},
        {"com.dovrel.suvane", adUnitId("2000000007")},
        {"com.dovrel.zentaro", adUnitId("2000000009")},
        {"com.dovrel.wuldane", adUnitId("2000000010")},
        {"com.dovrel.nivomar", adUnitId("2000000011")},
    };
}

std::map<std::string, std::string> AppConfig::defaultRewardedUnitIds() {
    return {{"com.dovrel.ostvig", adUnitId("3000000005")}};
}

AppConfigLoad parseAppConfig(const std::string& jsonText) {
    AppConfigLoad load;
    // Parsing without exceptions yields a discarded value on malformed text, which is turned into
    // the error instead of a throw.
    const Json root = Json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        load.error = "the configuration is not valid JSON";
        return load;
    }
    if (!root.is_object()) {
        load.error = "the configuration must be a JSON object";
        return load;
    }
    const auto& table = keyTable();
    // Keys are handled one by one against load.config, which starts as the defaults, so a bad or
    // unknown key costs only its own value.
    for (const auto& [key, value] : root.items()) {
        const auto setter = table.find(key);
        if (setter == table.end()) {
            load.warnings.push_back("unknown key \"" + key + "\" ignored");
            continue;
        }
        // The setter writes into load.config only on success; a non-empty problem means the
        // default for that key is still there.
        const std::string problem = setter->second(load.config, value);
        if (!problem.empty()) {
            load.warnings.push_back("key \"" + key + "\" " + problem + "; default kept");
        }
    }
    return load;
}

AppConfigLoad loadAppConfigFile(const std::string& path) {
    std::error_code ignored;
    // A folder is detected before opening so it gets its own message; errors of the check itself
    // are ignored and the open below reports them.
    if (std::filesystem::is_directory(path, ignored)) {
        AppConfigLoad load;
        load.error = path + " is a folder, not a configuration file";
        return load;
    }
    // errno is cleared so that a stale value from earlier calls is not reported as the reason the
    // open failed; when the open sets none, a generic reason is given.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int reason = errno;
        AppConfigLoad load;
        load.error = "cannot read " + path + ": " + (reason != 0 ? std::strerror(reason) : "it cannot be opened");
        return load;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    // The error is prefixed with the path here; warnings are left without it, and the caller adds
    // the path when printing them.
    AppConfigLoad load = parseAppConfig(contents.str());
    if (!load.ok()) {
        load.error = path + ": " + load.error;
    }
    return load;
}

const AppConfig& appConfig() { return installedConfig(); }

// Move-assigned into the one static object, so references already taken from appConfig stay valid
// and see the new values.
void setAppConfig(AppConfig config) { installedConfig() = std::move(config); }

}  // namespace pravix
