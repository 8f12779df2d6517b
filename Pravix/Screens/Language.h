#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/PropertyList.h"

namespace pravix {

// One entry of the maker's language list.
class Language {
public:
    Language() = default;
    Language(std::optional<std::string> languageCode, std::optional<std::string> displayName)
        : code(std::move(languageCode)), name(std::move(displayName)) {}
    // From an entry object: "code" and "name", each only when it is text.
    explicit Language(const nlohmann::json& dictionary);
    explicit Language(const platform::foundation::PropertyList::Dictionary& dictionary);

    // The code in the server form ("zh-CN", "iw").
    std::optional<std::string> code;
    // The display name, shown as the row title.
    std::optional<std::string> name;

    friend bool operator==(const Language&, const Language&) = default;
};

}  // namespace pravix
