#pragma once

#include <memory>
#include <string>

#include "Platform/Firebase/FirestoreBackend.h"
#include "Platform/Foundation/PropertyList.h"

namespace platform::firebase {

class DocumentReference;
class Query;

// A collection of the document database: a path with an odd number of segments, such as
// "apps/<app>/users". Making a reference touches no storage; a reference to an invalid path is
// still made, and every call through it fails with invalidArgument.
class CollectionReference {
public:
    CollectionReference(std::shared_ptr<FirestoreBackend> backend, ReferencePath path);

    std::string path() const { return path_.text(); }
    // The last segment.
    std::string collectionID() const;

    // The document at `documentPath` below this collection ("id", or "id/sub/id2").
    DocumentReference document(const std::string& documentPath) const;
    // The documents of this collection whose top-level field `field` equals `value` (a text, an
    // integer or a boolean; any other value makes a query that fails).
    Query whereField(const std::string& field, platform::foundation::PropertyList isEqualTo) const;

private:
    std::shared_ptr<FirestoreBackend> backend_;
    ReferencePath path_;
};

}  // namespace platform::firebase
