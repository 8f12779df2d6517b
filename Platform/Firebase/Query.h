#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Firebase/FirestoreBackend.h"
#include "Platform/Firebase/FirestoreError.h"
#include "Platform/Firebase/Snapshots.h"
#include "Platform/Foundation/PropertyList.h"

namespace platform::firebase {

// An equality query on one collection (CollectionReference::whereField).
class Query {
public:
    using Completion = std::function<void(std::optional<QuerySnapshot>, std::optional<FirestoreError>)>;

    Query(std::shared_ptr<FirestoreBackend> backend, ReferencePath collection, std::string field,
          platform::foundation::PropertyList value);

    // Runs the query; the completion gets the snapshot or the error (never both), later, on the
    // main queue.
    void getDocuments(Completion completion) const;

private:
    std::shared_ptr<FirestoreBackend> backend_;
    ReferencePath collection_;
    std::string field_;
    platform::foundation::PropertyList value_;
};

}  // namespace platform::firebase
