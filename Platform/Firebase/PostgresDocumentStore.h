#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Firebase/DocumentStore.h"
#include "Platform/Firebase/PostgresConnection.h"

namespace platform::firebase {

// The server engine: a PostgreSQL database reached through libpq, for profiles that many machines
// share. One table "documents" (path, collection, id, fields jsonb), made only when missing: an
// existing table is used as it is, so a role that may only read, insert and update it is enough.
// An update merges the named fields into the stored object with "||", only when the stored
// document reads back; a set replaces the whole row's fields or adds the row; the equality query
// compares `fields ->> name` (and its JSON type). Every value travels as a bound parameter, never
// inside the SQL text.
//
// The connection is made on first use and again after it has broken; calls block on the calling
// thread (the database's serial queue), each round trip at most `answerLimit`. A server that cannot
// be reached or does not answer in time fails the call with unavailable; the first call that finds
// it silent says so in one console line, and the next call tries it afresh. The connection URL may
// hold a password: it is never printed.
class PostgresDocumentStore : public DocumentStore {
public:
    static constexpr std::chrono::milliseconds defaultAnswerLimit{10000};

    // `url`: a libpq connection URI, "postgresql://[user[:password]@][host][:port][/dbname][?...]".
    explicit PostgresDocumentStore(std::string url, std::chrono::milliseconds answerLimit = defaultAnswerLimit);
    ~PostgresDocumentStore() override;
    PostgresDocumentStore(const PostgresDocumentStore&) = delete;
    PostgresDocumentStore& operator=(const PostgresDocumentStore&) = delete;

    std::optional<FirestoreError> update(const DocumentKey& key, const std::string& fieldsJson) override;
    std::optional<FirestoreError> set(const DocumentKey& key, const std::string& fieldsJson) override;
    QueryAnswer query(const std::string& collectionPath, const std::string& field, const ComparedValue& value) override;
    ReadAnswer read(const DocumentKey& key) override;

    // True for the URLs this engine takes ("postgresql://" or "postgres://").
    static bool isServerURL(const std::string& url);

private:
    using Answer = PostgresConnection::Answer;

    std::optional<FirestoreError> connect();
    // One statement on the connection; a failure comes back as the call's error, and a connection
    // that broke or fell silent is dropped.
    Answer run(const char* sql, const std::vector<std::string>& params, bool wantsRows,
               std::optional<FirestoreError>& error);
    FirestoreError failure(PostgresConnection::Failure kind, const std::string& message);
    // Runs `work` on a connection; once more on a new one when a connection kept from an earlier
    // call turns out to have broken (a restarted server). Every call here may safely run twice.
    std::optional<FirestoreError> withConnection(const std::function<std::optional<FirestoreError>()>& work);

    std::string url_;
    std::chrono::milliseconds answerLimit_;
    std::unique_ptr<PostgresConnection> connection_;
    PostgresConnection::Failure lastFailure_ = PostgresConnection::Failure::none;
    bool silent_ = false;  // the server has not answered in time since it last did
};

}  // namespace platform::firebase
