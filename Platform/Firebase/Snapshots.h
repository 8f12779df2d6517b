#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Firebase/DocumentData.h"

namespace platform::firebase {

// One document that a query found.
class QueryDocumentSnapshot {
public:
    QueryDocumentSnapshot(std::string documentID, DocumentData data)
        : documentID_(std::move(documentID)), data_(std::move(data)) {}

    const std::string& documentID() const { return documentID_; }
    const DocumentData& data() const { return data_; }

private:
    std::string documentID_;
    DocumentData data_;
};

// What a query found, ordered by document id.
struct QuerySnapshot {
    std::vector<QueryDocumentSnapshot> documents;

    bool isEmpty() const { return documents.empty(); }
    std::size_t count() const { return documents.size(); }
};

// One document read by its reference; its data is empty when the document does not exist.
class DocumentSnapshot {
public:
    DocumentSnapshot(std::string documentID, std::optional<DocumentData> data)
        : documentID_(std::move(documentID)), data_(std::move(data)) {}

    const std::string& documentID() const { return documentID_; }
    bool exists() const { return data_.has_value(); }
    const std::optional<DocumentData>& data() const { return data_; }

private:
    std::string documentID_;
    std::optional<DocumentData> data_;
};

}  // namespace platform::firebase
