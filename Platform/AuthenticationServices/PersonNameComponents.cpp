/*
 * Builds the console-style text of a name, and of optional names and strings.
 */
#include "Platform/AuthenticationServices/PersonNameComponents.h"

namespace platform::authenticationservices {

// Example: only a given name "Ada" gives "givenName: Ada ", and no parts give an empty string.
std::string PersonNameComponents::description() const {
    std::string text;
    if (givenName) {
        text += "givenName: " + *givenName + " ";
    }
    if (familyName) {
        text += "familyName: " + *familyName + " ";
    }
    return text;
}

// Keeps the trailing space: "Optional(givenName: Ada )".
std::string optionalDescription(const std::optional<PersonNameComponents>& name) {
    return name ? "Optional(" + name->description() + ")" : std::string("nil");
}

// Inner quotes are not escaped.
std::string optionalDescription(const std::optional<std::string>& text) {
    return text ? "Optional(\"" + *text + "\")" : std::string("nil");
}

}  // namespace platform::authenticationservices
