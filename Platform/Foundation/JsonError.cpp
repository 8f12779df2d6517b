/*
 * Turns a JsonError into the two texts callers print. One is a fixed platform sentence chosen by
 * kind. The other is a console line built from the kind's name, the coding path when there is one,
 * and the detail.
 */
#include "Platform/Foundation/JsonError.h"

namespace platform::foundation {

namespace {

const char* kindName(JsonError::Kind kind) {
    switch (kind) {
        case JsonError::Kind::DataCorrupted: return "dataCorrupted";
        case JsonError::Kind::KeyNotFound: return "keyNotFound";
        case JsonError::Kind::ValueNotFound: return "valueNotFound";
        case JsonError::Kind::TypeMismatch: return "typeMismatch";
        case JsonError::Kind::InvalidValue: return "invalidValue";
    }
    // Reached only for a value outside the listed enumerators, which an enum class can still hold.
    return "unknown";
}

}  // namespace

// DataCorrupted and TypeMismatch share the fallback "read" sentence; only InvalidValue, the
// encoding error, says "written".
std::string JsonError::localizedDescription() const {
    switch (kind) {
        case Kind::KeyNotFound:
        case Kind::ValueNotFound:
            return "The data couldn\u2019t be read because it is missing.";
        case Kind::InvalidValue:
            return "The data couldn\u2019t be written because it isn\u2019t in the correct format.";
        case Kind::DataCorrupted:
        case Kind::TypeMismatch:
            break;
    }
    return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
}

std::string JsonError::description() const {
    std::string text = kindName(kind);
    // With an empty path the " at" part is dropped, e.g. "dataCorrupted: The given data was not
    // valid JSON. (...)".
    if (!codingPath.empty()) {
        text += " at \"" + codingPath + "\"";
    }
    text += ": " + debugDescription;
    return text;
}

}  // namespace platform::foundation
