#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Firebase/DocumentStore.h"

struct sqlite3;

namespace platform::firebase {

// The embedded engine: one SQLite file in the data folder, one row per document (its path,
// collection, id and fields as JSON text), and a row per top-level text, integer or boolean
// field in an index table that answers the equality query without reading every document.
//
// Crash safety: WAL journal with synchronous=FULL, each write one transaction (the document and
// its index rows together), so an acknowledged write survives a killed process or a power cut.
// The file opens by the rules of SqliteStoreFile, as the settings do: a file that cannot be read
// as ours (not a database, another program's database, damaged pages, a newer format, a stored
// document that is not a JSON object within the nesting limit), a folder or pipe in its place, or
// a log that is not its own, is moved aside byte for byte with one console line, and a new store
// is started; a file that cannot be opened for another reason (permissions, I/O) is left alone
// and every call fails with unavailable.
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
    // BEGIN IMMEDIATE and the store's tag.
    std::optional<FirestoreError> begin();
    std::optional<FirestoreError> write(const DocumentKey& key, const std::string& fieldsJson);
    std::optional<std::string> storedFields(const DocumentKey& key, std::optional<FirestoreError>& error);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::string retag_;  // empty in memory
};

}  // namespace platform::firebase
