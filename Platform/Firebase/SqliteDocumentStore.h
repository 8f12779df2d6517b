#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Firebase/DocumentStore.h"

struct sqlite3;

namespace platform::firebase {

// The embedded engine: one SQLite file in the data folder, one row per document (its path,
// collection, id and fields as JSON text), and a row per top-level text, integer or boolean
// field in an index table that answers the equality query without reading every document.
//
// Crash safety: WAL journal with synchronous=FULL, each write one transaction (the document and
// its index rows together), so an acknowledged write survives a killed process or a power cut. A
// file that cannot be read as ours (not a database, damaged pages, a newer format) is renamed to
// "<file>.unreadable-<unix seconds>" and a new one is started; a file that cannot be opened for
// another reason (permissions, I/O) is left alone and every call fails with unavailable.
//
// The file is opened on first use, on the thread that calls (the database's serial queue).
class SqliteDocumentStore : public DocumentStore {
public:
    // `file` empty: a private in-memory database (nothing on disk).
    explicit SqliteDocumentStore(std::filesystem::path file);
    ~SqliteDocumentStore() override;

    std::optional<FirestoreError> update(const DocumentKey& key, const std::string& fieldsJson) override;
    std::optional<FirestoreError> set(const DocumentKey& key, const std::string& fieldsJson) override;
    QueryAnswer query(const std::string& collectionPath, const std::string& field, const ComparedValue& value) override;
    ReadAnswer read(const DocumentKey& key) override;

private:
    std::optional<FirestoreError> open();
    std::optional<FirestoreError> write(const DocumentKey& key, const std::string& fieldsJson);
    std::optional<std::string> storedFields(const DocumentKey& key, std::optional<FirestoreError>& error);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

}  // namespace platform::firebase
