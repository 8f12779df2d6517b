#pragma once

#include "Platform/Foundation/JsonReader.h"
#include "Platform/Foundation/JsonWriter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pravix {

// A generated recipe. The same JSON form serves the page's "generate/" payload and the stored
// records: keys are the member names, absent optionals are omitted, the two flags default to false.
struct AiRecipesModal {
    std::int64_t id = 0;
    std::string userPrompt;
    std::string prompt;
    std::optional<std::string> timePreference;
    std::optional<std::string> mealPreference;
    std::optional<std::string> response;
    bool favorite = false;
    bool isDeleted = false;

    void encode(platform::foundation::JsonWriter& writer) const;
    void decode(platform::foundation::JsonReader& reader);

    // The record as the console shows it:
    // AiRecipesModal(id: 1, userPrompt: "a", ..., timePreference: Optional("x"), mealPreference: nil, ...)
    std::string description() const;

    friend bool operator==(const AiRecipesModal&, const AiRecipesModal&) = default;
};

}  // namespace pravix
