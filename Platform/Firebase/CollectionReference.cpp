/*
 * Collection handle over a shared backend and a path. The constructor records a problem for a path
 * with an even number of segments. Document references and equality queries made from it carry the
 * same backend and the extended path onward.
 */
#include "Platform/Firebase/CollectionReference.h"

#include <utility>

#include "Platform/Firebase/DocumentReference.h"
#include "Platform/Firebase/Query.h"

namespace platform::firebase {

CollectionReference::CollectionReference(std::shared_ptr<FirestoreBackend> backend, ReferencePath path)
    : backend_(std::move(backend)), path_(std::move(path)) {
    // A problem found while building the path is kept. Otherwise "apps/a/users" (3 segments)
    // passes and "apps/a" (2 segments) is marked.
    if (!path_.problem && path_.segments.size() % 2 == 0) {
        path_.problem = "\"" + path_.text() + "\" names a document, not a collection";
    }
}

std::string CollectionReference::collectionID() const {
    return path_.segments.empty() ? std::string() : path_.segments.back();
}

DocumentReference CollectionReference::document(const std::string& documentPath) const {
    return DocumentReference(backend_, ReferencePath::append(path_, documentPath));
}

Query CollectionReference::whereField(const std::string& field, platform::foundation::PropertyList isEqualTo) const {
    return Query(backend_, path_, field, std::move(isEqualTo));
}

}  // namespace platform::firebase
