/*
 * Hands out the default database client as a function-local singleton whose shared backend each
 * new reference copies. Configuring swaps in a fresh backend, so references made earlier keep the
 * old engine. Settings choose the server engine for a postgres URL; otherwise they choose the
 * embedded engine in a file under the data directory, or in memory when no directory is given.
 */
#include "Platform/Firebase/Firestore.h"

#include <utility>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/PostgresDocumentStore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "Platform/Foundation/Console.h"

namespace platform::firebase {

Firestore::Firestore() : backend_(std::make_shared<FirestoreBackend>(std::make_unique<SqliteDocumentStore>(""))) {}

Firestore& Firestore::firestore() {
    // The main queue outlives the database: answers still in flight at exit have a queue to go to.
    platform::dispatch::MainQueue::shared();
    static Firestore instance;
    return instance;
}

std::filesystem::path Firestore::embeddedFile(const std::filesystem::path& dataDirectory) {
    // For "/data" this gives "/data/Firestore/documents.sqlite".
    return dataDirectory / "Firestore" / "documents.sqlite";
}

void Firestore::configure(const FirestoreSettings& settings) {
    // A URL of another scheme is only reported; it falls back to the embedded engine instead of
    // failing.
    if (!settings.databaseURL.empty()) {
        if (PostgresDocumentStore::isServerURL(settings.databaseURL)) {
            configure(std::make_unique<PostgresDocumentStore>(settings.databaseURL));
            return;
        }
        platform::foundation::Console::print(
            "Document database: the database URL is not a postgresql:// URL; using the embedded database");
    }
    configure(std::make_unique<SqliteDocumentStore>(
        settings.dataDirectory.empty() ? std::filesystem::path() : embeddedFile(settings.dataDirectory)));
}

void Firestore::configure(std::unique_ptr<DocumentStore> store) {
    firestore().backend_ = std::make_shared<FirestoreBackend>(std::move(store));
}

CollectionReference Firestore::collection(const std::string& collectionPath) const {
    // A malformed path does not fail here; its problem travels inside the reference.
    return CollectionReference(backend_, ReferencePath::append({}, collectionPath));
}

DocumentReference Firestore::document(const std::string& documentPath) const {
    return DocumentReference(backend_, ReferencePath::append({}, documentPath));
}

}  // namespace platform::firebase
