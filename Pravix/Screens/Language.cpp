/*
 * Builds a Language from either a JSON entry or a property-list dictionary (its stored copy). It
 * reads "code" and "name" independently, so one missing member leaves only that member empty.
 */
#include "Pravix/Screens/Language.h"

namespace pravix {

namespace {

std::optional<std::string> textOf(const nlohmann::json& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    // A member that is absent or not text, such as the number 5, yields nothing rather than
    // failing.
    if (found == dictionary.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> textOf(const platform::foundation::PropertyList::Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    return found->second.asString();
}

}  // namespace

Language::Language(const nlohmann::json& dictionary)
    : code(dictionary.is_object() ? textOf(dictionary, "code") : std::nullopt),
      name(dictionary.is_object() ? textOf(dictionary, "name") : std::nullopt) {}

Language::Language(const platform::foundation::PropertyList::Dictionary& dictionary)
    : code(textOf(dictionary, "code")), name(textOf(dictionary, "name")) {}

}  // namespace pravix
