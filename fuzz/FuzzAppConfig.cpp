// The configuration file: any text gives a configuration (the defaults where the file says nothing
// usable) without an exception; a file that is no JSON object is an error that changes nothing;
// each warning names a key of the file; every key with a usable value is taken as given (base
// URLs without a trailing "/"); and the configuration written back as a file reads back equal
// with no warning.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Pravix/Shell/AppConfig.h"
#include "fuzz/FuzzProperty.h"

using pravix::AppConfig;

namespace {

using Json = nlohmann::json;

const std::map<std::string, std::string AppConfig::*>& textKeys() {
    static const std::map<std::string, std::string AppConfig::*> keys = {
        {"bridgeHost", &AppConfig::bridgeHost},
        {"signUpHost", &AppConfig::signUpHost},
        {"secondPrivacyHost", &AppConfig::secondPrivacyHost},
        {"storiesHost", &AppConfig::storiesHost},
        {"appStoreHost", &AppConfig::appStoreHost},
        {"appStoreDeveloperId", &AppConfig::appStoreDeveloperId},
        {"generationAccessKey", &AppConfig::generationAccessKey},
        {"keyFilePath", &AppConfig::keyFilePath},
    };
    return keys;
}

const std::map<std::string, std::string AppConfig::*>& urlKeys() {
    static const std::map<std::string, std::string AppConfig::*> keys = {
        {"tokenBaseURL", &AppConfig::tokenBaseURL},
        {"generationBaseURL", &AppConfig::generationBaseURL},
        {"onboardingBaseURL", &AppConfig::onboardingBaseURL},
    };
    return keys;
}

const std::map<std::string, std::map<std::string, std::string> AppConfig::*>& mapKeys() {
    static const std::map<std::string, std::map<std::string, std::string> AppConfig::*> keys = {
        {"appStoreIds", &AppConfig::appStoreIds},
        {"adApplicationIds", &AppConfig::adApplicationIds},
        {"interstitialUnitIds", &AppConfig::interstitialUnitIds},
        {"rewardedUnitIds", &AppConfig::rewardedUnitIds},
    };
    return keys;
}

Json written(const AppConfig& config) {
    Json file = Json::object();
    for (const auto& [key, member] : textKeys()) file[key] = config.*member;
    for (const auto& [key, member] : urlKeys()) file[key] = config.*member;
    for (const auto& [key, member] : mapKeys()) file[key] = config.*member;
    file["adTestDeviceIdentifiers"] = config.adTestDeviceIdentifiers;
    return file;
}

bool sameConfig(const AppConfig& a, const AppConfig& b) {
    return written(a) == written(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto load = pravix::parseAppConfig(text);
    const Json file = Json::parse(text, nullptr, false);
    if (!load.ok()) {
        FUZZ_REQUIRE(file.is_discarded() || !file.is_object());
        FUZZ_REQUIRE(sameConfig(load.config, AppConfig()));
        return 0;
    }
    FUZZ_REQUIRE(!file.is_discarded() && file.is_object());
    FUZZ_REQUIRE(load.warnings.size() <= file.size());
    for (const auto& warning : load.warnings) {
        bool named = false;
        for (const auto& item : file.items()) {
            named = named || warning.find("\"" + item.key() + "\"") != std::string::npos;
        }
        FUZZ_REQUIRE(named);
    }

    // Keys whose value the file gives in a usable form are taken as given. (A key written twice
    // counts with its last value, as the parser reads it.)
    for (const auto& [key, member] : textKeys()) {
        if (file.contains(key) && file[key].is_string()) {
            FUZZ_REQUIRE(load.config.*member == file[key].get<std::string>());
        }
    }
    for (const auto& [key, member] : urlKeys()) {
        const std::string& url = load.config.*member;
        FUZZ_REQUIRE(!url.empty() && url.back() != '/');
        FUZZ_REQUIRE(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
    }
    if (file.contains("adTestDeviceIdentifiers") && file["adTestDeviceIdentifiers"].is_array()) {
        bool allText = true;
        for (const auto& item : file["adTestDeviceIdentifiers"]) allText = allText && item.is_string();
        if (allText) {
            FUZZ_REQUIRE(load.config.adTestDeviceIdentifiers ==
                         file["adTestDeviceIdentifiers"].get<std::vector<std::string>>());
        }
    }

    // Written back and read again: the same configuration, nothing to warn about.
    const auto again = pravix::parseAppConfig(written(load.config).dump());
    FUZZ_REQUIRE(again.ok());
    FUZZ_REQUIRE(again.warnings.empty());
    FUZZ_REQUIRE(sameConfig(again.config, load.config));
    return 0;
}
