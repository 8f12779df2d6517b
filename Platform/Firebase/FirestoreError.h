#pragma once

#include <string>

namespace platform::firebase {

// Why a document database call failed. The codes are the ones the app can meet here; every
// failure carries a readable description for a console line.
struct FirestoreError {
    enum class Code {
        invalidArgument,  // a reference, field name or value the database cannot take
        notFound,         // an update of a document that does not exist
        unavailable,      // the database cannot be reached or opened
        internal,         // the database refused or failed the operation
    };

    Code code = Code::internal;
    std::string message;

    // "<code>: <message>", e.g. "not found: no document to update at apps/x/users/y".
    std::string description() const;
    std::string localizedDescription() const { return message; }
};

const char* codeName(FirestoreError::Code code);

}  // namespace platform::firebase
