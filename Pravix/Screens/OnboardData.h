#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/PropertyList.h"
#include "Pravix/Screens/Language.h"

namespace pravix {

// The parsed onboarding and language data: only its language list. The whole answer lives in
// user defaults under "onboardData" (see onboardDataKey).
class OnboardData {
public:
    // The form of the module-wide instance before any answer: no list at all.
    OnboardData() = default;
    // From the answer object (or its stored copy): `languages` is always a list, empty unless
    // "languages" is an array whose every element is an object.
    explicit OnboardData(const nlohmann::json& dictionary);
    explicit OnboardData(const platform::foundation::PropertyList::Dictionary& dictionary);

    std::optional<std::vector<Language>> languages;

    // The current data, created on first use with no list; replaced on every answer object and
    // when the settings screen opens the picker with a stored answer. Main queue only.
    static OnboardData& shared();

    // User-defaults key of the whole stored answer.
    static constexpr const char* onboardDataKey = "onboardData";

    // The answer as a property-list dictionary for user defaults. JSON null has no property-list
    // form, so null members and elements are left out; numbers keep their integer or floating
    // kind. Nothing when the value is not an object.
    static std::optional<platform::foundation::PropertyList::Dictionary> storableForm(const nlohmann::json& answer);
};

}  // namespace pravix
