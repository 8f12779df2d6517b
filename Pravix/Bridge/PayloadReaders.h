#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the JSON payloads of the download and share commands, which carry no record type.
// Each step that fails prints its line and gives nothing: "Failed to decode the string." (percent
// decoding), "Failed to parse JSON: " and the reason (the top level must be an object or an array),
// and the reader's own line when the member is missing or of another type.
namespace pravix {

// The list of texts under "images".
std::optional<std::vector<std::string>> payloadImageUrls(std::string_view payload);

// The text under `key`. Its failure line names 'link' whatever the key, as pages expect.
std::optional<std::string> payloadStringValue(std::string_view payload, const std::string& key);

}  // namespace pravix
