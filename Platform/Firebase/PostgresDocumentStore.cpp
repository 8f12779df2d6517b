#include "Platform/Firebase/PostgresDocumentStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <utility>

#include "Platform/Firebase/FieldCoding.h"
#include "Platform/Foundation/Console.h"

namespace platform::firebase {

namespace {

using Failure = PostgresConnection::Failure;

// Whether the table is there, looked up without any privilege on it; and the server's own limit
// for a statement, a little under ours, so that a statement waiting for a lock fails with the
// server's reason while the connection stays usable.
constexpr const char* prepareSql =
    "SELECT to_regclass('documents') IS NOT NULL, set_config('statement_timeout', $1, false)";

// Only for a database without the table, so only then does the role need to create in the schema.
// A hash index keeps one row per path whatever its length: a b-tree entry must fit in a third of a
// page (about 2,700 bytes), and an e-mail, so a path, may be longer.
constexpr const char* createSql =
    "BEGIN;"
    // Two machines that start at once must not both try to make the table.
    "SELECT pg_advisory_xact_lock(7125106);"
    "CREATE TABLE IF NOT EXISTS documents (path text NOT NULL, collection text NOT NULL, id text NOT NULL,"
    " fields jsonb NOT NULL, CONSTRAINT documents_one_per_path EXCLUDE USING hash (path WITH =));"
    "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection);"
    "COMMIT;";

// Statements that need nothing of the table but its columns and one row per path (a primary key
// on path, as older tables have, or the hash constraint above).
constexpr const char* readSql = "SELECT fields::text FROM documents WHERE path = $1";
// Changes the row only while it holds what was read (and found readable) just before.
constexpr const char* mergeSql =
    "UPDATE documents SET fields = fields || $2::jsonb WHERE path = $1 AND fields = $3::jsonb";
constexpr const char* replaceSql = "UPDATE documents SET fields = $2::jsonb WHERE path = $1";
constexpr const char* insertSql =
    "INSERT INTO documents (path, collection, id, fields) VALUES ($1, $2, $3, $4::jsonb) ON CONFLICT DO NOTHING";
constexpr const char* querySql =
    "SELECT id, fields::text FROM documents WHERE collection = $1 AND jsonb_typeof(fields -> $2) = $3"
    " AND fields ->> $2 = $4 ORDER BY id COLLATE \"C\"";

// How often an update or set starts again when another writer changed the row between its steps.
constexpr int attempts = 3;

bool changedOne(const PostgresConnection::Answer& answer) { return std::string(PQcmdTuples(answer.result.get())) != "0"; }

FirestoreError unreadable(const std::string& where) {
    return {FirestoreError::Code::internal, "the stored document " + where + " is not a JSON object"};
}

}  // namespace

PostgresDocumentStore::PostgresDocumentStore(std::string url, std::chrono::milliseconds answerLimit)
    : url_(std::move(url)), answerLimit_(answerLimit) {}

PostgresDocumentStore::~PostgresDocumentStore() = default;

bool PostgresDocumentStore::isServerURL(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

FirestoreError PostgresDocumentStore::failure(Failure kind, const std::string& message) {
    lastFailure_ = kind;
    switch (kind) {
        case Failure::refused:
            return {FirestoreError::Code::internal, "the document database refused: " + message};
        case Failure::timedOut:
            if (!silent_) {
                silent_ = true;
                platform::foundation::Console::print(
                    "Document database: the server gave " + message +
                    "; profile writes fail until it answers again");
            }
            return {FirestoreError::Code::unavailable, "the document database gave " + message};
        case Failure::lost:
        case Failure::none:
            break;
    }
    return {FirestoreError::Code::unavailable, "lost the document database: " + message};
}

std::optional<FirestoreError> PostgresDocumentStore::connect() {
    if (connection_ && connection_->usable()) {
        return std::nullopt;
    }
    connection_.reset();
    Failure kind = Failure::none;
    std::string message;
    connection_ = PostgresConnection::open(url_, answerLimit_, kind, message);
    if (!connection_) {
        auto error = failure(kind, message);
        if (kind != Failure::timedOut) {
            error.message = "cannot reach the document database: " + message;
        }
        return error;
    }
    std::optional<FirestoreError> error;
    const auto serverLimit = std::max<long long>(1, answerLimit_.count() * 3 / 4);
    Answer prepared = run(prepareSql, {std::to_string(serverLimit)}, true, error);
    if (!error && std::string(PQgetvalue(prepared.result.get(), 0, 0)) != "t") {
        Answer made = run(createSql, {}, false, error);
        if (made.failure == Failure::refused) {
            // A role that may not create in the schema meets a database without the table here.
            error = FirestoreError{FirestoreError::Code::unavailable, "cannot make the document table: " + made.message};
        }
    }
    if (error) {
        connection_.reset();  // a failed script may leave its transaction open
    }
    return error;
}

PostgresConnection::Answer PostgresDocumentStore::run(const char* sql, const std::vector<std::string>& params,
                                                      bool wantsRows, std::optional<FirestoreError>& error) {
    Answer answer = connection_->run(sql, params, wantsRows);
    if (answer.failure == Failure::none) {
        silent_ = false;
        return answer;
    }
    if (answer.failure != Failure::refused) {
        connection_.reset();
    } else {
        silent_ = false;
    }
    error = failure(answer.failure, answer.message);
    return answer;
}

std::optional<FirestoreError> PostgresDocumentStore::withConnection(
    const std::function<std::optional<FirestoreError>()>& work) {
    for (int attempt = 0;; ++attempt) {
        const bool kept = connection_ != nullptr;
        lastFailure_ = Failure::none;
        if (auto error = connect()) {
            return error;
        }
        auto error = work();
        if (!error || lastFailure_ != Failure::lost || !kept || attempt > 0) {
            return error;
        }
    }
}

std::optional<FirestoreError> PostgresDocumentStore::update(const DocumentKey& key, const std::string& fieldsJson) {
    return withConnection([&]() -> std::optional<FirestoreError> {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::optional<FirestoreError> error;
            Answer stored = run(readSql, {key.path()}, true, error);
            if (error) {
                return error;
            }
            if (PQntuples(stored.result.get()) == 0) {
                return FirestoreError{FirestoreError::Code::notFound, "no document to update at " + key.path()};
            }
            // What the app could not read back is not written to either.
            const std::string current = PQgetvalue(stored.result.get(), 0, 0);
            if (!fieldCoding::decode(current)) {
                return unreadable("at " + key.path());
            }
            Answer merged = run(mergeSql, {key.path(), fieldsJson, current}, false, error);
            if (error || changedOne(merged)) {
                return error;
            }
        }
        return FirestoreError{FirestoreError::Code::internal,
                              "the document at " + key.path() + " kept changing while it was updated"};
    });
}

std::optional<FirestoreError> PostgresDocumentStore::set(const DocumentKey& key, const std::string& fieldsJson) {
    return withConnection([&]() -> std::optional<FirestoreError> {
        // Replacing first: a table without any rule of one row per path then gains no second row.
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::optional<FirestoreError> error;
            Answer replaced = run(replaceSql, {key.path(), fieldsJson}, false, error);
            if (error || changedOne(replaced)) {
                return error;
            }
            Answer inserted = run(insertSql, {key.path(), key.collectionPath, key.documentID, fieldsJson}, false, error);
            if (error || changedOne(inserted)) {
                return error;
            }
        }
        return FirestoreError{FirestoreError::Code::internal,
                              "the document at " + key.path() + " kept changing while it was set"};
    });
}

QueryAnswer PostgresDocumentStore::query(const std::string& collectionPath, const std::string& field,
                                         const ComparedValue& value) {
    QueryAnswer answer;
    answer.error = withConnection([&]() -> std::optional<FirestoreError> {
        answer.documents.clear();
        std::optional<FirestoreError> error;
        Answer found = run(querySql, {collectionPath, field, value.jsonType, value.text}, true, error);
        if (error) {
            return error;
        }
        PGresult* rows = found.result.get();
        for (int row = 0; row < PQntuples(rows); ++row) {
            auto data = fieldCoding::decode(PQgetvalue(rows, row, 1));
            if (!data) {
                answer.documents.clear();
                return unreadable(PQgetvalue(rows, row, 0));
            }
            answer.documents.push_back({PQgetvalue(rows, row, 0), std::move(*data)});
        }
        return std::nullopt;
    });
    return answer;
}

ReadAnswer PostgresDocumentStore::read(const DocumentKey& key) {
    ReadAnswer answer;
    answer.error = withConnection([&]() -> std::optional<FirestoreError> {
        std::optional<FirestoreError> error;
        Answer stored = run(readSql, {key.path()}, true, error);
        if (error || PQntuples(stored.result.get()) == 0) {
            return error;
        }
        answer.data = fieldCoding::decode(PQgetvalue(stored.result.get(), 0, 0));
        return answer.data ? std::nullopt : std::optional<FirestoreError>(unreadable("at " + key.path()));
    });
    return answer;
}

}  // namespace platform::firebase
