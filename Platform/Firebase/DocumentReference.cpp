/*
 * Document handle that turns reads and writes into work for the backend's store, and posts every
 * answer to the main queue, including immediate failures. A bad path or fields that cannot be
 * encoded fail before the backend is reached. Otherwise the fields become JSON text, the key is
 * split from the path, and the store's reply travels back through MainQueue.
 */
#include "Platform/Firebase/DocumentReference.h"

#include <utility>
#include <variant>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/CollectionReference.h"
#include "Platform/Firebase/FieldCoding.h"

namespace platform::firebase {

namespace {

using platform::dispatch::MainQueue;

// Splits off the last segment as the id, so "apps/a/users/u1" gives collection "apps/a/users" and
// id "u1". It needs a non-empty path, so callers use it only after the path problem check.
DocumentKey keyOf(const ReferencePath& path) {
    DocumentKey key;
    ReferencePath collection = path;
    key.documentID = collection.segments.back();
    collection.segments.pop_back();
    key.collectionPath = collection.text();
    return key;
}

}  // namespace

DocumentReference::DocumentReference(std::shared_ptr<FirestoreBackend> backend, ReferencePath path)
    : backend_(std::move(backend)), path_(std::move(path)) {
    // An empty or odd segment count names no document. A problem found while building the path is
    // kept.
    if (!path_.problem && (path_.segments.empty() || path_.segments.size() % 2 != 0)) {
        path_.problem = "\"" + path_.text() + "\" names a collection, not a document";
    }
}

std::string DocumentReference::documentID() const {
    return path_.segments.empty() ? std::string() : path_.segments.back();
}

CollectionReference DocumentReference::collection(const std::string& collectionPath) const {
    return CollectionReference(backend_, ReferencePath::append(path_, collectionPath));
}

void DocumentReference::updateData(DocumentData fields, WriteCompletion completion) const {
    write(Write::update, std::move(fields), std::move(completion));
}

void DocumentReference::setData(DocumentData fields, WriteCompletion completion) const {
    write(Write::set, std::move(fields), std::move(completion));
}

void DocumentReference::write(Write kind, DocumentData fields, WriteCompletion completion) const {
    // Even a failure found right here goes through the main queue, so the completion never runs
    // inside the caller's call. A null completion is skipped there.
    const auto answer = [](WriteCompletion done, std::optional<FirestoreError> error) {
        MainQueue::shared().async([done = std::move(done), error = std::move(error)] {
            if (done) {
                done(error);
            }
        });
    };
    if (path_.problem) {
        answer(std::move(completion), FirestoreError{FirestoreError::Code::invalidArgument, *path_.problem});
        return;
    }
    auto encoded = fieldCoding::encode(fields);
    if (auto* error = std::get_if<FirestoreError>(&encoded)) {
        answer(std::move(completion), *error);
        return;
    }
    // The completion moves on to the main queue, so what it holds is released there.
    backend_->perform([kind, key = keyOf(path_), json = std::get<std::string>(std::move(encoded)),
                       completion = std::move(completion), answer](DocumentStore& store) mutable {
        // The store's error, or none on success, becomes the completion's argument.
        auto error = kind == Write::update ? store.update(key, json) : store.set(key, json);
        answer(std::move(completion), std::move(error));
    });
}

void DocumentReference::getDocument(ReadCompletion completion) const {
    if (path_.problem) {
        MainQueue::shared().async([completion = std::move(completion), problem = *path_.problem] {
            completion(std::nullopt, FirestoreError{FirestoreError::Code::invalidArgument, problem});
        });
        return;
    }
    backend_->perform([key = keyOf(path_), completion = std::move(completion)](DocumentStore& store) mutable {
        // The store is asked inside perform. The answer, with a copy of the id, then moves to the
        // main queue, where empty read.data gives the snapshot of a missing document.
        ReadAnswer read = store.read(key);
        MainQueue::shared().async([completion = std::move(completion), id = key.documentID,
                                   read = std::move(read)]() mutable {
            if (read.error) {
                completion(std::nullopt, std::move(read.error));
            } else {
                completion(DocumentSnapshot(id, std::move(read.data)), std::nullopt);
            }
        });
    });
}

}  // namespace platform::firebase
