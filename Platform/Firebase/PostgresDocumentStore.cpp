#include "Platform/Firebase/PostgresDocumentStore.h"

#include <libpq-fe.h>

#include <memory>
#include <utility>
#include <vector>

#include "Platform/Firebase/FieldCoding.h"

namespace platform::firebase {

namespace {

constexpr const char* schema =
    "BEGIN;"
    // Two machines that start at once must not both try to make the table.
    "SELECT pg_advisory_xact_lock(7125106);"
    "CREATE TABLE IF NOT EXISTS documents (path text PRIMARY KEY, collection text NOT NULL, id text NOT NULL,"
    " fields jsonb NOT NULL);"
    "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, id);"
    "COMMIT;";

constexpr const char* updateSql = "UPDATE documents SET fields = fields || $2::jsonb WHERE path = $1";
constexpr const char* setSql =
    "INSERT INTO documents (path, collection, id, fields) VALUES ($1, $2, $3, $4::jsonb)"
    " ON CONFLICT (path) DO UPDATE SET fields = EXCLUDED.fields";
constexpr const char* querySql =
    "SELECT id, fields::text FROM documents WHERE collection = $1 AND jsonb_typeof(fields -> $2) = $3"
    " AND fields ->> $2 = $4 ORDER BY id COLLATE \"C\"";
constexpr const char* readSql = "SELECT fields::text FROM documents WHERE path = $1";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The first line of libpq's message (they end in a line feed, and may add a detail line).
std::string firstLine(const char* message) {
    std::string text = message != nullptr ? message : "";
    text = text.substr(0, text.find('\n'));
    return text.empty() ? std::string("no reason given") : text;
}

void ignoreNotice(void*, const char*) {}

}  // namespace

struct PostgresDocumentStore::Run {
    Result result;
    std::optional<FirestoreError> error;
};

PostgresDocumentStore::PostgresDocumentStore(std::string url) : url_(std::move(url)) {}

PostgresDocumentStore::~PostgresDocumentStore() { disconnect(); }

bool PostgresDocumentStore::isServerURL(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

void PostgresDocumentStore::disconnect() {
    if (connection_ != nullptr) {
        PQfinish(connection_);
        connection_ = nullptr;
    }
}

std::optional<FirestoreError> PostgresDocumentStore::connect() {
    if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK) {
        return std::nullopt;
    }
    disconnect();
    // Entries before the URL are defaults that the URL's own parameters override.
    const char* keywords[] = {"connect_timeout", "application_name", "client_encoding", "dbname", nullptr};
    const char* values[] = {"10", "pravix", "UTF8", url_.c_str(), nullptr};
    connection_ = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
        FirestoreError error{FirestoreError::Code::unavailable,
                             "cannot reach the document database: " +
                                 firstLine(connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory")};
        disconnect();
        return error;
    }
    PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
    Result made(PQexec(connection_, schema));
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        FirestoreError error{FirestoreError::Code::unavailable,
                             "cannot prepare the document table: " + firstLine(PQresultErrorMessage(made.get()))};
        disconnect();
        return error;
    }
    return std::nullopt;
}

namespace {

// One statement with text parameters (never spliced into the SQL text).
PostgresDocumentStore::Run execute(PGconn* connection, const char* sql, const std::vector<std::string>& params, ExecStatusType wanted) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params) {
        values.push_back(param.c_str());
    }
    PostgresDocumentStore::Run run;
    run.result.reset(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                  nullptr, /*resultFormat=*/0));
    if (PQresultStatus(run.result.get()) != wanted) {
        const bool broken = PQstatus(connection) != CONNECTION_OK;
        run.error = FirestoreError{broken ? FirestoreError::Code::unavailable : FirestoreError::Code::internal,
                                   std::string(broken ? "lost the document database: "
                                                      : "the document database refused: ") +
                                       firstLine(PQresultErrorMessage(run.result.get()))};
    }
    return run;
}

}  // namespace

PostgresDocumentStore::Run PostgresDocumentStore::run(const char* sql, const std::vector<std::string>& params, bool rows) {
    const ExecStatusType wanted = rows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK;
    // A connection that broke since the last call (a restarted server) is made again once; every
    // statement here may safely run twice.
    for (int attempt = 0;; ++attempt) {
        if (auto error = connect()) {
            return {nullptr, error};
        }
        Run result = execute(connection_, sql, params, wanted);
        if (result.error && result.error->code == FirestoreError::Code::unavailable) {
            disconnect();
            if (attempt == 0) {
                continue;
            }
        }
        return result;
    }
}

std::optional<FirestoreError> PostgresDocumentStore::update(const DocumentKey& key, const std::string& fieldsJson) {
    Run result = run(updateSql, {key.path(), fieldsJson}, false);
    if (result.error) {
        return result.error;
    }
    if (std::string(PQcmdTuples(result.result.get())) == "0") {
        return FirestoreError{FirestoreError::Code::notFound, "no document to update at " + key.path()};
    }
    return std::nullopt;
}

std::optional<FirestoreError> PostgresDocumentStore::set(const DocumentKey& key, const std::string& fieldsJson) {
    return run(setSql, {key.path(), key.collectionPath, key.documentID, fieldsJson}, false).error;
}

QueryAnswer PostgresDocumentStore::query(const std::string& collectionPath, const std::string& field,
                                         const ComparedValue& value) {
    QueryAnswer answer;
    Run result = run(querySql, {collectionPath, field, value.jsonType, value.text}, true);
    if (result.error) {
        answer.error = result.error;
        return answer;
    }
    PGresult* rows = result.result.get();
    for (int row = 0; row < PQntuples(rows); ++row) {
        auto data = fieldCoding::decode(PQgetvalue(rows, row, 1));
        if (!data) {
            answer.documents.clear();
            answer.error = FirestoreError{FirestoreError::Code::internal,
                                          std::string("the stored document ") + PQgetvalue(rows, row, 0) +
                                              " is not a JSON object"};
            return answer;
        }
        answer.documents.push_back({PQgetvalue(rows, row, 0), std::move(*data)});
    }
    return answer;
}

ReadAnswer PostgresDocumentStore::read(const DocumentKey& key) {
    ReadAnswer answer;
    Run result = run(readSql, {key.path()}, true);
    if (result.error) {
        answer.error = result.error;
        return answer;
    }
    if (PQntuples(result.result.get()) > 0) {
        answer.data = fieldCoding::decode(PQgetvalue(result.result.get(), 0, 0));
        if (!answer.data) {
            answer.error = FirestoreError{FirestoreError::Code::internal,
                                          "the stored document at " + key.path() + " is not a JSON object"};
        }
    }
    return answer;
}

}  // namespace platform::firebase
