#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

namespace platform::firebase {

// The fields of one document: names to values. Values are text, integers, doubles, booleans,
// arrays and nested maps; byte values are not kept by this database.
using DocumentData = std::map<std::string, platform::foundation::PropertyList>;

// The platform's description of a dictionary, for console lines: ["name": "Ada", "n": 1],
// entries in name order, texts quoted, "[:]" when empty.
std::string dictionaryDescription(const DocumentData& data);

// One stored document as an engine returns it.
struct StoredDocument {
    std::string documentID;
    DocumentData data;
};

}  // namespace platform::firebase
