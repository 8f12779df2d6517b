#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Firebase/CollectionReference.h"
#include "Platform/Firebase/DocumentReference.h"
#include "Platform/Firebase/Query.h"

namespace platform::firebase {

class DocumentStore;

// Which engine the default database uses.
struct FirestoreSettings {
    // Folder of the embedded engine's file ("Firestore/documents.sqlite" inside it); empty keeps
    // the documents in memory only.
    std::filesystem::path dataDirectory;
    // A "postgresql://" URL selects the server engine; empty selects the embedded one.
    std::string databaseURL;
};

// The document database client. The default instance starts on an in-memory embedded engine
// until the launch configures it. Main queue only; the engines run on a queue of their own.
class Firestore {
public:
    static Firestore& firestore();

    // Points the default instance at the engine the settings name. References made before keep
    // the engine they were made with.
    static void configure(const FirestoreSettings& settings);
    // Points the default instance at `store` (tests).
    static void configure(std::unique_ptr<DocumentStore> store);
    // The file of the embedded engine in `dataDirectory`.
    static std::filesystem::path embeddedFile(const std::filesystem::path& dataDirectory);

    CollectionReference collection(const std::string& collectionPath) const;
    DocumentReference document(const std::string& documentPath) const;

    Firestore(const Firestore&) = delete;
    Firestore& operator=(const Firestore&) = delete;

private:
    Firestore();

    std::shared_ptr<FirestoreBackend> backend_;
};

}  // namespace platform::firebase
