#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/Firebase/DocumentData.h"
#include "Platform/Firebase/DocumentStore.h"
#include "Platform/Firebase/FirestoreError.h"

// How fields travel between the database's interface and its engines: as the text of one JSON
// object. Both engines keep that text (SQLite as text, PostgreSQL as jsonb), so a document reads
// back the same from either.
namespace platform::firebase::fieldCoding {

// The JSON object text of `data`, or invalidArgument for what no engine can keep: byte values,
// text that is not UTF-8, names or texts holding a NUL character, and arrays and maps nested
// deeper than the nesting limit (NestingLimit.h; the document itself is the first level).
std::variant<std::string, FirestoreError> encode(const DocumentData& data);
// The fields of a stored JSON object; nothing when the text is not one (a damaged row), nests
// deeper than the nesting limit, or holds what the fields cannot keep exactly (null, a number
// that fits neither a 64-bit integer nor a double).
std::optional<DocumentData> decode(std::string_view json);
// The top-level entries of a stored JSON object that an equality query can find: name -> value.
std::optional<std::vector<std::pair<std::string, ComparedValue>>> comparableEntries(std::string_view json);
// A query's value in the stored form; invalidArgument unless it is a text, an integer or a boolean.
std::variant<ComparedValue, FirestoreError> comparedValue(const platform::foundation::PropertyList& value);
// True when `name` can name a field: non-empty UTF-8 without NUL characters.
bool isFieldName(std::string_view name);

}  // namespace platform::firebase::fieldCoding
