/*
 * Names each error code in short words and puts that name before the message for console lines.
 */
#include "Platform/Firebase/FirestoreError.h"

namespace platform::firebase {

const char* codeName(FirestoreError::Code code) {
    switch (code) {
        case FirestoreError::Code::invalidArgument:
            return "invalid argument";
        case FirestoreError::Code::notFound:
            return "not found";
        case FirestoreError::Code::unavailable:
            return "unavailable";
        case FirestoreError::Code::internal:
            // internal breaks out to the shared return, which also answers for any value outside
            // the listed codes.
            break;
    }
    return "internal";
}

std::string FirestoreError::description() const { return std::string(codeName(code)) + ": " + message; }

}  // namespace platform::firebase
