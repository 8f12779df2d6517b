/*
 * Writes a profile document in two steps. updateDocument tries an update of the named fields
 * first. Only when the database reports the document as not found does it fall back to a set that
 * creates it. The shared handler carries no state, so every call stands on its own.
 */
#include "Pravix/Features/FirestoreTaskHandler.h"

#include <utility>

#include "Platform/Firebase/Firestore.h"
#include "Platform/Foundation/Console.h"
#include "Pravix/Shell/AppFacts.h"

namespace pravix {

namespace firebase = platform::firebase;
using platform::foundation::Console;

FirestoreTaskHandler& FirestoreTaskHandler::shared() {
    static FirestoreTaskHandler instance;
    return instance;
}

firebase::CollectionReference FirestoreTaskHandler::collectionReference(int /*kind*/) const {
    // The kind is ignored; the path depends only on the running variant's base bundle identifier.
    return firebase::Firestore::firestore().collection("apps").document(mainBaseBundleIdentifier()).collection("users");
}

void FirestoreTaskHandler::updateDocument(int kind, const std::string& documentID, firebase::DocumentData fields) const {
    // An e-mail with a "/" would address a document of some other collection.
    if (documentID.empty() || documentID.find('/') != std::string::npos) {
        Console::print("Profile not written: the e-mail \"" + documentID +
                       "\" cannot name a document (it is empty or holds \"/\")");
        return;
    }
    const firebase::DocumentReference document = collectionReference(kind).document(documentID);
    // The document and the fields are captured by value, so the fallback set can still use them
    // after this call has returned.
    document.updateData(fields, [document, fields](std::optional<firebase::FirestoreError> error) {
        if (!error) {
            Console::print("Document successfully written!");
            return;
        }
        if (error->code != firebase::FirestoreError::Code::notFound) {
            Console::print("Error writing document: " + error->description());
            return;
        }
        document.setData(fields, [](std::optional<firebase::FirestoreError> setError) {
            Console::print(setError ? "Error writing document: " + setError->description()
                                    : "Document successfully written!");
        });
    });
}

}  // namespace pravix
