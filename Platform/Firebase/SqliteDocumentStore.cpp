/*
 * Stores documents as JSON text in SQLite and keeps a second table, field_index, with one row per
 * collection, field, JSON type, value and document path, which the equality query joins back to
 * documents. Writes run through open, begin, write and then COMMIT or ROLLBACK, so a document and
 * its index rows change together; update reads the stored fields first and merges the change into
 * them. An empty path opens a private in-memory database and creates the schema directly, while a
 * file path goes through SqliteStoreFile with documentsKind, whose readDocuments check refuses
 * files that do not hold this store's tables and documents. Statement carries its first error code
 * forward, so a chain of binds followed by a step reports that error once.
 */
#include "Platform/Firebase/SqliteDocumentStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <utility>

#include "Platform/Firebase/FieldCoding.h"
#include "Platform/Foundation/SqliteStoreFile.h"

namespace platform::firebase {

namespace {

using platform::foundation::SqliteStoreFile;

// The format version handed to SqliteStoreFile together with the schema in documentsKind.
constexpr int formatVersion = 1;

// The primary key of field_index leads with collection, field, type and value, so the query's four
// equality terms match its leading columns; the index by path serves the per-document DELETE in
// write.
constexpr const char* schema =
    "CREATE TABLE documents(path TEXT PRIMARY KEY NOT NULL, collection TEXT NOT NULL,"
    " id TEXT NOT NULL, fields TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE field_index(collection TEXT NOT NULL, field TEXT NOT NULL, type TEXT NOT NULL,"
    " value TEXT NOT NULL, path TEXT NOT NULL, PRIMARY KEY(collection, field, type, value, path)) WITHOUT ROWID;"
    "CREATE INDEX field_index_by_path ON field_index(path)";

// A null db means sqlite3_open_v2 could not allocate a handle, so there is no handle to ask for a
// message.
FirestoreError failure(FirestoreError::Code code, sqlite3* db, const std::string& step) {
    return {code, step + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory")};
}

// One prepared statement with its parameters bound in order.
class Statement {
public:
    // A failed prepare leaves code_ set, and every later bind and step passes that code on instead
    // of touching the statement.
    Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &handle_, nullptr); }
    ~Statement() { sqlite3_finalize(handle_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text) {
        if (code_ == SQLITE_OK) {
            // Parameters are numbered from 1, so the pre-increment binds the first call to the
            // first placeholder; SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need
            // not outlive the statement.
            code_ = sqlite3_bind_text(handle_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        // SQLITE_ROW is let through so a loop can keep stepping; after SQLITE_DONE or an error the
        // stored code is returned without stepping again.
        if (code_ != SQLITE_OK && code_ != SQLITE_ROW) {
            return code_;
        }
        code_ = sqlite3_step(handle_);
        return code_;
    }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
        // The length comes from sqlite3_column_bytes, so text with embedded NUL bytes stays whole;
        // a NULL column reads as an empty string.
        return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
                                : std::string();
    }
    int code() const { return code_; }
    int type(int column) const { return sqlite3_column_type(handle_, column); }

private:
    sqlite3_stmt* handle_ = nullptr;
    int code_ = SQLITE_OK;
    int index_ = 0;
};

// Passes no callback and no error-message pointer; callers fetch the message through
// sqlite3_errmsg.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Reads every stored document before anything is written: a table of another shape, or a row
// that is not a document the store can give back, makes the file no store of ours.
std::optional<SqliteStoreFile::ReadProblem> readDocuments(sqlite3* db) {
    // (code & 0xFF) keeps the primary result code, so an extended code still compares with
    // SQLITE_ERROR, while busy, I/O or permission codes pass through unchanged.
    const auto problem = [db](int code, const std::string& step) {
        // A missing table or column is another program's table, not trouble reaching the file.
        const int kept = (code & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : code;
        return SqliteStoreFile::ReadProblem{kept, step + ": " + sqlite3_errmsg(db)};
    };
    {
        // Only the shape of field_index is checked, by naming every column and reading at most one
        // row; the documents table gets the full row-by-row check.
        Statement index(db, "SELECT collection, field, type, value, path FROM field_index LIMIT 1");
        if (const int code = index.step(); code != SQLITE_ROW && code != SQLITE_DONE) {
            return problem(code, "read");
        }
    }
    Statement select(db, "SELECT path, collection, id, fields FROM documents");
    int code = SQLITE_OK;
    while ((code = select.step()) == SQLITE_ROW) {
        // A fields column that is not text, or text that fieldCoding::decode rejects, makes the
        // file unreadable as this store; the path column only feeds the message.
        if (select.type(3) != SQLITE_TEXT || !fieldCoding::decode(select.text(3))) {
            return SqliteStoreFile::ReadProblem{SQLITE_CORRUPT,
                                                "the stored document " + select.text(0) + " is not a JSON object"};
        }
    }
    // The loop stops at the first code other than SQLITE_ROW, and anything but SQLITE_DONE is an
    // error from SQLite itself.
    if (code != SQLITE_DONE) {
        return problem(code, "read");
    }
    return std::nullopt;
}

// Binds the description, format version, schema and readDocuments check that SqliteStoreFile::open
// uses for this store.
const SqliteStoreFile::Kind documentsKind{"Document database", formatVersion, schema, readDocuments};

}  // namespace

SqliteDocumentStore::SqliteDocumentStore(std::filesystem::path file) : file_(std::move(file)) {}

// sqlite3_close_v2 accepts a null handle, so a store that never opened is destroyed without
// effect.
SqliteDocumentStore::~SqliteDocumentStore() { sqlite3_close_v2(db_); }

std::optional<FirestoreError> SqliteDocumentStore::open() {
    // A set db_ means an earlier call opened; a failed open leaves it null, so each later call
    // tries again.
    if (db_ != nullptr) {
        return std::nullopt;
    }
    if (file_.empty()) {
        // NOMUTEX drops SQLite's per-connection locking, so this connection must be used by one
        // thread at a time.
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            exec(db_, schema) != SQLITE_OK) {
            // The message is taken before the handle closes, because sqlite3_errmsg needs the
            // handle.
            auto error = failure(FirestoreError::Code::unavailable, db_, "open");
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return error;
        }
        return std::nullopt;
    }
    const SqliteStoreFile::Opened opened = SqliteStoreFile::open(file_, documentsKind);
    if (opened.outcome == SqliteStoreFile::Outcome::opened) {
        db_ = opened.db;
        // The tag the file was opened with becomes a statement that begin runs in every
        // transaction; the in-memory path leaves retag_ empty.
        retag_ = SqliteStoreFile::retagStatement(opened.tag);
        return std::nullopt;
    }
    // readOnly gets its own wording; every other outcome that is not opened reads as cannot open,
    // with SqliteStoreFile's reason.
    const std::string verb = opened.outcome == SqliteStoreFile::Outcome::readOnly ? "cannot write " : "cannot open ";
    return FirestoreError{FirestoreError::Code::unavailable, verb + file_.string() + " (" + opened.reason + ")"};
}

std::optional<FirestoreError> SqliteDocumentStore::begin() {
    // IMMEDIATE takes the write lock at the start, so no other writer can come between update's
    // read and its write.
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return failure(FirestoreError::Code::unavailable, db_, "begin");
    }
    // Every transaction rewrites the tag, so that its part of the log is known as this store's.
    if (!retag_.empty() && exec(db_, retag_.c_str()) != SQLITE_OK) {
        auto error = failure(FirestoreError::Code::internal, db_, "begin");
        // The transaction has already begun, so a failed tag rolls it back before returning.
        exec(db_, "ROLLBACK");
        return error;
    }
    return std::nullopt;
}

std::optional<std::string> SqliteDocumentStore::storedFields(const DocumentKey& key,
                                                             std::optional<FirestoreError>& error) {
    // Looks the row up by its path key; a missing row returns nullopt with error untouched, which
    // callers read as not found.
    Statement select(db_, "SELECT fields FROM documents WHERE path = ?");
    select.bind(key.path());
    const int code = select.step();
    if (code == SQLITE_ROW) {
        return select.text(0);
    }
    if (code != SQLITE_DONE) {
        error = failure(FirestoreError::Code::internal, db_, "read");
    }
    return std::nullopt;
}

std::optional<FirestoreError> SqliteDocumentStore::write(const DocumentKey& key, const std::string& fieldsJson) {
    // comparableEntries checks that the text is an object and lists the fields that get index
    // rows; a non-object is rejected before any row changes.
    const auto entries = fieldCoding::comparableEntries(fieldsJson);
    if (!entries) {
        return FirestoreError{FirestoreError::Code::invalidArgument, "fields must be a JSON object"};
    }
    const std::string path = key.path();
    {
        // INSERT OR REPLACE on the path key makes a write either add the row or replace the whole
        // document.
        Statement upsert(db_, "INSERT OR REPLACE INTO documents(path, collection, id, fields) VALUES(?, ?, ?, ?)");
        if (upsert.bind(path).bind(key.collectionPath).bind(key.documentID).bind(fieldsJson).step() != SQLITE_DONE) {
            return failure(FirestoreError::Code::internal, db_, "write");
        }
    }
    {
        // Old index rows go before the new ones are added, so a field this write dropped or
        // changed no longer matches a query; a failure here returns an error and the caller's
        // rollback undoes the upsert too.
        Statement forget(db_, "DELETE FROM field_index WHERE path = ?");
        if (forget.bind(path).step() != SQLITE_DONE) {
            return failure(FirestoreError::Code::internal, db_, "write index");
        }
    }
    for (const auto& [field, value] : *entries) {
        // A plain INSERT is used because the DELETE above already removed every index row for this
        // path.
        Statement insert(db_, "INSERT INTO field_index(collection, field, type, value, path) VALUES(?, ?, ?, ?, ?)");
        if (insert.bind(key.collectionPath).bind(field).bind(value.jsonType).bind(value.text).bind(path).step() !=
            SQLITE_DONE) {
            return failure(FirestoreError::Code::internal, db_, "write index");
        }
    }
    return std::nullopt;
}

std::optional<FirestoreError> SqliteDocumentStore::set(const DocumentKey& key, const std::string& fieldsJson) {
    if (auto error = open()) {
        return error;
    }
    if (auto error = begin()) {
        return error;
    }
    auto error = write(key, fieldsJson);
    // COMMIT is tried only after a successful write; any error, a failed commit included, rolls
    // back so no half-written document is kept.
    if (!error && exec(db_, "COMMIT") != SQLITE_OK) {
        error = failure(FirestoreError::Code::internal, db_, "commit");
    }
    if (error) {
        exec(db_, "ROLLBACK");
    }
    return error;
}

std::optional<FirestoreError> SqliteDocumentStore::update(const DocumentKey& key, const std::string& fieldsJson) {
    if (auto error = open()) {
        return error;
    }
    if (auto error = begin()) {
        return error;
    }
    std::optional<FirestoreError> error;
    const auto stored = storedFields(key, error);
    // No row and no error means a missing document, which update reports as notFound instead of
    // creating it.
    if (!stored && !error) {
        error = FirestoreError{FirestoreError::Code::notFound, "no document to update at " + key.path()};
    }
    if (!error) {
        // Named fields replace the stored ones; the others stay as they are.
        auto merged = nlohmann::json::parse(*stored, nullptr, false);
        const auto change = nlohmann::json::parse(fieldsJson, nullptr, false);
        // What the app could not read back is not written to either.
        if (!fieldCoding::decode(*stored) || !change.is_object()) {
            error = FirestoreError{FirestoreError::Code::internal, "the stored document at " + key.path() +
                                                                       " is not a JSON object"};
        } else {
            // update replaces top-level keys only: {"a":1,"b":2} merged with {"b":3,"c":4} gives
            // {"a":1,"b":3,"c":4}, and a nested object in the change replaces the stored one
            // whole.
            merged.update(change);
            // The merged text goes through write, so the index rows are rebuilt for the whole
            // document in the same transaction.
            error = write(key, merged.dump());
        }
    }
    if (!error && exec(db_, "COMMIT") != SQLITE_OK) {
        error = failure(FirestoreError::Code::internal, db_, "commit");
    }
    if (error) {
        exec(db_, "ROLLBACK");
    }
    return error;
}

QueryAnswer SqliteDocumentStore::query(const std::string& collectionPath, const std::string& field,
                                       const ComparedValue& value) {
    QueryAnswer answer;
    if (auto error = open()) {
        answer.error = error;
        return answer;
    }
    // The join finds paths through the index and then reads their documents; ORDER BY d.id gives
    // the id order that QuerySnapshot promises, and matching the type keeps values of different
    // JSON types apart even when their text is the same.
    Statement select(db_,
                     "SELECT d.id, d.fields FROM field_index AS f JOIN documents AS d ON d.path = f.path"
                     " WHERE f.collection = ? AND f.field = ? AND f.type = ? AND f.value = ? ORDER BY d.id");
    select.bind(collectionPath).bind(field).bind(value.jsonType).bind(value.text);
    int code = SQLITE_OK;
    while ((code = select.step()) == SQLITE_ROW) {
        auto data = fieldCoding::decode(select.text(1));
        // One document that does not decode fails the whole query and drops the documents gathered
        // so far.
        if (!data) {
            answer.error = FirestoreError{FirestoreError::Code::internal,
                                          "the stored document " + select.text(0) + " is not a JSON object"};
            answer.documents.clear();
            return answer;
        }
        answer.documents.push_back({select.text(0), std::move(*data)});
    }
    // A step error partway through also clears the partial list, so an answer carries documents or
    // an error, not both.
    if (code != SQLITE_DONE) {
        answer.documents.clear();
        answer.error = failure(FirestoreError::Code::internal, db_, "query");
    }
    return answer;
}

ReadAnswer SqliteDocumentStore::read(const DocumentKey& key) {
    ReadAnswer answer;
    if (auto error = open()) {
        answer.error = error;
        return answer;
    }
    // A missing document leaves both data and error empty; a found one that does not decode sets
    // the error instead.
    if (auto stored = storedFields(key, answer.error)) {
        answer.data = fieldCoding::decode(*stored);
        if (!answer.data) {
            answer.error = FirestoreError{FirestoreError::Code::internal,
                                          "the stored document at " + key.path() + " is not a JSON object"};
        }
    }
    return answer;
}

}  // namespace platform::firebase
