/*
 * Checks an equality query on the calling thread, then hands the store work to the backend and
 * delivers the outcome on the main queue. Collection, field name and value are checked in that
 * order, and the first problem becomes an invalidArgument error posted to the main queue, so a
 * rejected query completes asynchronously like one that ran. A valid query runs store.query inside
 * backend_->perform, and the found documents go into a QuerySnapshot in the order the store
 * returned them.
 */
#include "Platform/Firebase/Query.h"

#include <utility>
#include <variant>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/FieldCoding.h"

namespace platform::firebase {

using platform::dispatch::MainQueue;

Query::Query(std::shared_ptr<FirestoreBackend> backend, ReferencePath collection, std::string field,
             platform::foundation::PropertyList value)
    : backend_(std::move(backend)), collection_(std::move(collection)), field_(std::move(field)),
      value_(std::move(value)) {}

void Query::getDocuments(Completion completion) const {
    // fail moves the completion out of the captured reference, so it may run at most once, and
    // each path that calls it returns right after.
    const auto fail = [&completion](std::string message) {
        MainQueue::shared().async([completion = std::move(completion), message = std::move(message)] {
            completion(std::nullopt, FirestoreError{FirestoreError::Code::invalidArgument, message});
        });
    };
    if (collection_.problem) {
        fail(*collection_.problem);
        return;
    }
    if (!fieldCoding::isFieldName(field_)) {
        fail("a query needs a field name");
        return;
    }
    auto compared = fieldCoding::comparedValue(value_);
    if (auto* error = std::get_if<FirestoreError>(&compared)) {
        fail(error->message);
        return;
    }
    // The work captures copies of the query's parts, so it does not rely on this Query outliving
    // the call; std::get cannot throw because the error alternative already returned above.
    backend_->perform([collection = collection_.text(), field = field_,
                       value = std::get<ComparedValue>(std::move(compared)),
                       completion = std::move(completion)](DocumentStore& store) mutable {
        QueryAnswer answer = store.query(collection, field, value);
        MainQueue::shared().async([completion = std::move(completion), answer = std::move(answer)]() mutable {
            // An error drops any documents that came with it, so the completion gets a snapshot or
            // an error, never both.
            if (answer.error) {
                completion(std::nullopt, std::move(answer.error));
                return;
            }
            QuerySnapshot snapshot;
            for (auto& document : answer.documents) {
                snapshot.documents.emplace_back(std::move(document.documentID), std::move(document.data));
            }
            completion(std::move(snapshot), std::nullopt);
        });
    });
}

}  // namespace platform::firebase
