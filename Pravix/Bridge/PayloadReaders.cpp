/*
 * Turns a command's percent-encoded JSON payload into the values that the download and share
 * commands need. parsedPayload does the decoding and parsing that both readers share, and prints
 * its own failure line. Each reader then checks the shape of the top level and of its member.
 */
#include "Pravix/Bridge/PayloadReaders.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/PercentEncoding.h"

namespace pravix {

namespace foundation = platform::foundation;
using foundation::Console;

namespace {

// The payload percent-decoded and parsed; its UTF-8 bytes always exist once it has decoded.
std::optional<foundation::JsonValue> parsedPayload(std::string_view payload) {
    auto decoded = foundation::removingPercentEncoding(payload);
    if (!decoded) {
        Console::print("Failed to decode the string.");
        return std::nullopt;
    }
    auto json = foundation::JsonSerialization::jsonObject(*decoded);
    if (!json) {
        Console::print("Failed to parse JSON: " + json.error().localizedDescription());
        return std::nullopt;
    }
    return std::move(*json);
}

}  // namespace

std::optional<std::vector<std::string>> payloadImageUrls(std::string_view payload) {
    auto json = parsedPayload(payload);
    if (!json) {
        return std::nullopt;
    }
    const auto notFound = [] {
        Console::print("Failed to parse JSON or 'images' not found.");
        return std::nullopt;
    };
    // The top level must be an object holding "images" as an array; an empty array gives an empty
    // list, not a failure.
    if (!json->is_object() || !json->contains("images") || !(*json)["images"].is_array()) {
        return notFound();
    }
    std::vector<std::string> urls;
    for (const auto& item : (*json)["images"]) {
        // A single element that is not a text fails the whole list, and nothing is returned for
        // the elements read before it.
        if (!item.is_string()) {
            return notFound();
        }
        urls.push_back(item.get<std::string>());
    }
    return urls;
}

std::optional<std::string> payloadStringValue(std::string_view payload, const std::string& key) {
    auto json = parsedPayload(payload);
    if (!json) {
        return std::nullopt;
    }
    if (!json->is_object() || !json->contains(key) || !(*json)[key].is_string()) {
        Console::print("Failed to parse JSON or 'link' not found.");
        return std::nullopt;
    }
    return (*json)[key].get<std::string>();
}

}  // namespace pravix
