#pragma once

#include <string>
#include <vector>

#include "Platform/Firebase/DocumentStore.h"

typedef struct pg_conn PGconn;

namespace platform::firebase {

// The server engine: a PostgreSQL database reached through libpq, for profiles that many machines
// share. One table "documents" (path, collection, id, fields jsonb), made when missing. An update
// merges the named fields into an existing row with "||"; a set is an upsert that replaces the
// whole row's fields; the equality query compares `fields ->> name` (and its JSON type). Every
// value travels as a bound parameter, never inside the SQL text.
//
// The connection is made on first use and again after it has broken; calls block on the calling
// thread (the database's serial queue). A server that cannot be reached fails the call with
// unavailable. The connection URL may hold a password: it is never printed.
class PostgresDocumentStore : public DocumentStore {
public:
    // `url`: a libpq connection URI, "postgresql://[user[:password]@][host][:port][/dbname][?...]".
    explicit PostgresDocumentStore(std::string url);
    ~PostgresDocumentStore() override;
    PostgresDocumentStore(const PostgresDocumentStore&) = delete;
    PostgresDocumentStore& operator=(const PostgresDocumentStore&) = delete;

    std::optional<FirestoreError> update(const DocumentKey& key, const std::string& fieldsJson) override;
    std::optional<FirestoreError> set(const DocumentKey& key, const std::string& fieldsJson) override;
    QueryAnswer query(const std::string& collectionPath, const std::string& field, const ComparedValue& value) override;
    ReadAnswer read(const DocumentKey& key) override;

    // True for the URLs this engine takes ("postgresql://" or "postgres://").
    static bool isServerURL(const std::string& url);

    struct Run;  // a statement's result or error

private:
    std::optional<FirestoreError> connect();
    Run run(const char* sql, const std::vector<std::string>& params, bool returnsRows);
    void disconnect();

    std::string url_;
    PGconn* connection_ = nullptr;
};

}  // namespace platform::firebase
