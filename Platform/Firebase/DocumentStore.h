#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Firebase/DocumentData.h"
#include "Platform/Firebase/FirestoreError.h"

namespace platform::firebase {

// Where one document lives: its collection's path ("apps/<app>/users") and its id. Both are
// checked before they reach an engine (no empty segment, no "/" in the id).
struct DocumentKey {
    std::string collectionPath;
    std::string documentID;

    std::string path() const { return collectionPath + "/" + documentID; }
};

// The value an equality query compares with, as both engines store it: the JSON type of the
// field ("string", "number" or "boolean") and its text (a text as it is, a number in decimal,
// a boolean as "true" or "false").
struct ComparedValue {
    std::string jsonType;
    std::string text;
};

struct QueryAnswer {
    std::vector<StoredDocument> documents;  // ordered by document id (byte order)
    std::optional<FirestoreError> error;
};

struct ReadAnswer {
    std::optional<DocumentData> data;  // empty when the document does not exist
    std::optional<FirestoreError> error;
};

// The engine behind the document database: one implementation per storage. Calls come from one
// thread at a time (the database's own serial queue) and block until the storage has answered;
// the fields arrive as checked JSON object text (see FieldCoding.h).
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // Sets the named fields of an existing document and keeps its others; notFound when the
    // document does not exist.
    virtual std::optional<FirestoreError> update(const DocumentKey& key, const std::string& fieldsJson) = 0;
    // Creates the document, or replaces its whole content, with exactly these fields.
    virtual std::optional<FirestoreError> set(const DocumentKey& key, const std::string& fieldsJson) = 0;
    // The documents of the collection whose field `field` has exactly the value `value`.
    virtual QueryAnswer query(const std::string& collectionPath, const std::string& field,
                              const ComparedValue& value) = 0;
    virtual ReadAnswer read(const DocumentKey& key) = 0;
};

}  // namespace platform::firebase
