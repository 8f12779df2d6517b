#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Firebase/DocumentData.h"
#include "Platform/Firebase/FirestoreBackend.h"
#include "Platform/Firebase/FirestoreError.h"
#include "Platform/Firebase/Snapshots.h"

namespace platform::firebase {

class CollectionReference;

// One document of the document database: a path with an even number of segments. Every call
// returns at once; its completion (optional) runs later on the main queue, never inside the call.
class DocumentReference {
public:
    using WriteCompletion = std::function<void(std::optional<FirestoreError>)>;
    using ReadCompletion = std::function<void(std::optional<DocumentSnapshot>, std::optional<FirestoreError>)>;

    DocumentReference(std::shared_ptr<FirestoreBackend> backend, ReferencePath path);

    std::string path() const { return path_.text(); }
    std::string documentID() const;
    CollectionReference collection(const std::string& collectionPath) const;

    // Sets the named top-level fields (names are taken as they are, dots included) and keeps the
    // document's other fields; fails with notFound when the document does not exist.
    void updateData(DocumentData fields, WriteCompletion completion = nullptr) const;
    // Creates the document, or replaces its whole content, with exactly these fields.
    void setData(DocumentData fields, WriteCompletion completion = nullptr) const;
    void getDocument(ReadCompletion completion) const;

private:
    enum class Write { update, set };
    void write(Write kind, DocumentData fields, WriteCompletion completion) const;

    std::shared_ptr<FirestoreBackend> backend_;
    ReferencePath path_;
};

}  // namespace platform::firebase
