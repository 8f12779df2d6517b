#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/JsonReader.h"

namespace pravix {

// Payload of the page commands that add or remove a favourite: {"link": "<image URL>"}. A missing
// or null "link" gives no link; a "link" of another type fails the decoding. Only ever decoded.
struct DownloadResponse {
    std::optional<std::string> link;

    void decode(platform::foundation::JsonReader& reader) { reader.optional("link", link); }
};

}  // namespace pravix
