/*
 * Gives the generated recipe record its JSON form and its console description. encode writes all
 * eight members under their own names. decode requires id, userPrompt and prompt, leaves the three
 * optional texts empty when they are absent, and sets both flags to false when they are missing.
 */
#include "Pravix/Features/AiRecipesModal.h"

namespace pravix {

namespace {

// A text as the console quotes it: between double quotes, with quotes, backslashes and line
// breaks escaped so that one record stays on one line.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string optionalText(const std::optional<std::string>& text) {
    // An absent text prints as nil and a present one as Optional("..."), so an empty text,
    // Optional(""), can be told apart from none.
    return text ? "Optional(" + quoted(*text) + ")" : "nil";
}

}  // namespace

void AiRecipesModal::encode(platform::foundation::JsonWriter& writer) const {
    writer.field("id", id);
    writer.field("userPrompt", userPrompt);
    writer.field("prompt", prompt);
    writer.field("timePreference", timePreference);
    writer.field("mealPreference", mealPreference);
    writer.field("response", response);
    writer.field("favorite", favorite);
    writer.field("isDeleted", isDeleted);
}

void AiRecipesModal::decode(platform::foundation::JsonReader& reader) {
    reader.required("id", id);
    reader.required("userPrompt", userPrompt);
    reader.required("prompt", prompt);
    reader.optional("timePreference", timePreference);
    reader.optional("mealPreference", mealPreference);
    reader.optional("response", response);
    reader.withDefault("favorite", favorite, false);
    reader.withDefault("isDeleted", isDeleted, false);
}

std::string AiRecipesModal::description() const {
    // For example, id 3 with userPrompt "pasta" and no preferences gives AiRecipesModal(id: 3,
    // userPrompt: "pasta", ..., timePreference: nil, ...).
    return "AiRecipesModal(id: " + std::to_string(id) + ", userPrompt: " + quoted(userPrompt) +
           ", prompt: " + quoted(prompt) + ", timePreference: " + optionalText(timePreference) +
           ", mealPreference: " + optionalText(mealPreference) + ", response: " + optionalText(response) +
           ", favorite: " + (favorite ? "true" : "false") + ", isDeleted: " + (isDeleted ? "true" : "false") + ")";
}

}  // namespace pravix
