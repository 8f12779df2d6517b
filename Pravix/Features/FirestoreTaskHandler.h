#pragma once

#include <string>

#include "Platform/Firebase/CollectionReference.h"
#include "Platform/Firebase/DocumentData.h"

namespace pravix {

// Where the users' profile documents live and how one is written: collection "apps", the running
// variant's document, collection "users", one document per e-mail. Main queue only.
class FirestoreTaskHandler {
public:
    // The one handler, created on first use and kept for the life of the process.
    static FirestoreTaskHandler& shared();

    // "apps" / baseBundleIdentifier / "users" of the document database's default instance. Every
    // kind names that collection (the app passes 0).
    platform::firebase::CollectionReference collectionReference(int kind) const;

    // Writes `fields` to the document `documentID` of that collection: an update (named fields
    // set, the others kept); when the document does not exist yet, a set that creates it with
    // exactly these fields. Prints "Document successfully written!" or "Error writing document: "
    // with the error. Any other failure of the update is printed and the set is not tried: it
    // would drop the document's other fields. An id that cannot name a document (empty, or
    // holding "/") writes nothing and says so. Returns at once.
    void updateDocument(int kind, const std::string& documentID, platform::firebase::DocumentData fields) const;

    FirestoreTaskHandler(const FirestoreTaskHandler&) = delete;
    FirestoreTaskHandler& operator=(const FirestoreTaskHandler&) = delete;

private:
    FirestoreTaskHandler() = default;
};

}  // namespace pravix
