#pragma once

#include <optional>
#include <string>

namespace platform::authenticationservices {

// The parts of a person's name that a sign-in shares.
struct PersonNameComponents {
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;

    // The platform's description: "givenName: <given> familyName: <family> ", each part only when
    // present.
    std::string description() const;
    friend bool operator==(const PersonNameComponents&, const PersonNameComponents&) = default;
};

// "Optional(<description>)", or "nil": how an optional value prints in a console line.
std::string optionalDescription(const std::optional<PersonNameComponents>& name);
// "Optional(\"<text>\")", or "nil".
std::string optionalDescription(const std::optional<std::string>& text);

}  // namespace platform::authenticationservices
