#include "Platform/Firebase/SqliteDocumentStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "Platform/Firebase/FieldCoding.h"
#include "Platform/Foundation/Console.h"

namespace platform::firebase {

namespace {

constexpr int formatVersion = 1;

constexpr const char* schema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS documents(path TEXT PRIMARY KEY NOT NULL, collection TEXT NOT NULL,"
    " id TEXT NOT NULL, fields TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS field_index(collection TEXT NOT NULL, field TEXT NOT NULL, type TEXT NOT NULL,"
    " value TEXT NOT NULL, path TEXT NOT NULL, PRIMARY KEY(collection, field, type, value, path)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS field_index_by_path ON field_index(path);"
    "PRAGMA user_version=1;"
    "COMMIT;";

FirestoreError failure(FirestoreError::Code code, sqlite3* db, const std::string& step) {
    return {code, step + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory")};
}

// Damage to the file's contents, as opposed to trouble reaching it, which must never cost data.
bool isDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// One prepared statement with its parameters bound in order.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &handle_, nullptr); }
    ~Statement() { sqlite3_finalize(handle_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text) {
        if (code_ == SQLITE_OK) {
            code_ = sqlite3_bind_text(handle_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        if (code_ != SQLITE_OK && code_ != SQLITE_ROW) {
            return code_;
        }
        code_ = sqlite3_step(handle_);
        return code_;
    }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
        return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
                                : std::string();
    }
    int code() const { return code_; }

private:
    sqlite3_stmt* handle_ = nullptr;
    int code_ = SQLITE_OK;
    int index_ = 0;
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Opens `file` and brings it to the current format. Sets `damaged` when the file is not ours to read.
sqlite3* openFile(const std::filesystem::path& file, bool& damaged, std::string& reason) {
    damaged = false;
    sqlite3* db = nullptr;
    const std::string name = file.empty() ? std::string(":memory:") : file.string();
    int code = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    const auto fail = [&](const char* step) -> sqlite3* {
        damaged = isDamage(code);
        reason = std::string(step) + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (code != SQLITE_OK) {
        return fail("open");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    if ((code = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (code = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        return fail("journal");
    }
    {
        Statement check(db, "PRAGMA quick_check");
        if ((code = check.step()) != SQLITE_ROW) {
            return fail("integrity check");
        }
        if (check.text(0) != "ok") {
            damaged = true;
            reason = "integrity check: " + check.text(0);
            sqlite3_close_v2(db);
            return nullptr;
        }
    }
    int version = 0;
    {
        Statement pragma(db, "PRAGMA user_version");
        if ((code = pragma.step()) != SQLITE_ROW) {
            return fail("format version");
        }
        version = std::stoi(pragma.text(0));
    }
    if (version != 0 && version != formatVersion) {
        damaged = true;
        reason = "unknown format version " + std::to_string(version);
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (version == 0 && (code = exec(db, schema)) != SQLITE_OK) {
        exec(db, "ROLLBACK");
        return fail("create tables");
    }
    return db;
}

// Renames a damaged file (and its log) to a free "<file>.unreadable-<seconds>[-n]".
bool moveAside(const std::filesystem::path& file, std::string& aside) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.string() + ".unreadable-" + std::to_string(seconds);
    aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (std::filesystem::exists(file.string() + suffix, ec)) {
            std::filesystem::rename(file.string() + suffix, aside + suffix, ec);
            if (ec) {
                return false;
            }
        }
    }
    std::filesystem::rename(file, aside, ec);
    return !ec;
}

}  // namespace

SqliteDocumentStore::SqliteDocumentStore(std::filesystem::path file) : file_(std::move(file)) {}

SqliteDocumentStore::~SqliteDocumentStore() { sqlite3_close_v2(db_); }

std::optional<FirestoreError> SqliteDocumentStore::open() {
    if (db_ != nullptr) {
        return std::nullopt;
    }
    std::error_code ec;
    if (!file_.empty()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    bool damaged = false;
    std::string reason;
    db_ = openFile(file_, damaged, reason);
    if (db_ == nullptr && damaged && !file_.empty()) {
        std::string aside;
        if (!moveAside(file_, aside)) {
            return FirestoreError{FirestoreError::Code::unavailable,
                                  "cannot read " + file_.string() + " (" + reason + ") and cannot move it aside"};
        }
        platform::foundation::Console::print("Document database: cannot read " + file_.string() + " (" + reason +
                                             "); moved it to " + aside + " and starting empty");
        db_ = openFile(file_, damaged, reason);
    }
    if (db_ == nullptr) {
        return FirestoreError{FirestoreError::Code::unavailable, "cannot open " + file_.string() + " (" + reason + ")"};
    }
    return std::nullopt;
}

std::optional<std::string> SqliteDocumentStore::storedFields(const DocumentKey& key,
                                                             std::optional<FirestoreError>& error) {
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
    const auto entries = fieldCoding::comparableEntries(fieldsJson);
    if (!entries) {
        return FirestoreError{FirestoreError::Code::invalidArgument, "fields must be a JSON object"};
    }
    const std::string path = key.path();
    {
        Statement upsert(db_, "INSERT OR REPLACE INTO documents(path, collection, id, fields) VALUES(?, ?, ?, ?)");
        if (upsert.bind(path).bind(key.collectionPath).bind(key.documentID).bind(fieldsJson).step() != SQLITE_DONE) {
            return failure(FirestoreError::Code::internal, db_, "write");
        }
    }
    {
        Statement forget(db_, "DELETE FROM field_index WHERE path = ?");
        if (forget.bind(path).step() != SQLITE_DONE) {
            return failure(FirestoreError::Code::internal, db_, "write index");
        }
    }
    for (const auto& [field, value] : *entries) {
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
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return failure(FirestoreError::Code::unavailable, db_, "begin");
    }
    auto error = write(key, fieldsJson);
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
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return failure(FirestoreError::Code::unavailable, db_, "begin");
    }
    std::optional<FirestoreError> error;
    const auto stored = storedFields(key, error);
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
            merged.update(change);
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
    Statement select(db_,
                     "SELECT d.id, d.fields FROM field_index AS f JOIN documents AS d ON d.path = f.path"
                     " WHERE f.collection = ? AND f.field = ? AND f.type = ? AND f.value = ? ORDER BY d.id");
    select.bind(collectionPath).bind(field).bind(value.jsonType).bind(value.text);
    int code = SQLITE_OK;
    while ((code = select.step()) == SQLITE_ROW) {
        auto data = fieldCoding::decode(select.text(1));
        if (!data) {
            answer.error = FirestoreError{FirestoreError::Code::internal,
                                          "the stored document " + select.text(0) + " is not a JSON object"};
            answer.documents.clear();
            return answer;
        }
        answer.documents.push_back({select.text(0), std::move(*data)});
    }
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
