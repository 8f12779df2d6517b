/*
 * Keeps header fields as an ordered list of name and value pairs and searches it linearly,
 * matching names with ASCII case-insensitive comparison.
 */
#include "Platform/Net/HTTPHeaders.h"

#include <algorithm>
#include <cctype>

namespace platform::net {
namespace {

// Casting to unsigned char keeps bytes above 0x7F out of the negative range that tolower does not
// accept.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void HTTPHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HTTPHeaders::set(std::string name, std::string value) {
    // Matching fields are removed and the new one is appended, so it moves to the end: setting "a"
    // in [A, B] gives [B, a].
    std::erase_if(fields_, [&](const Field& field) { return sameName(field.first, name); });
    fields_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    for (const Field& field : fields_) {
        if (sameName(field.first, name)) {
            return field.second;
        }
    }
    return std::nullopt;
}

}  // namespace platform::net
