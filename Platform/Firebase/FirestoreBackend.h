#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Firebase/DocumentStore.h"

namespace platform::dispatch {
class SerialQueue;
}

namespace platform::firebase {

// The engine of one database with the serial queue its calls run on, shared by the database and
// every reference made from it (a reference keeps working after the database is reconfigured).
// Engine calls run on the queue in the order they were asked for; their answers go to the main
// queue, so a completion never runs inside the call that started it.
class FirestoreBackend {
public:
    explicit FirestoreBackend(std::unique_ptr<DocumentStore> store);
    ~FirestoreBackend();
    FirestoreBackend(const FirestoreBackend&) = delete;
    FirestoreBackend& operator=(const FirestoreBackend&) = delete;

    // Runs `work` with the engine on the database's queue.
    void perform(std::function<void(DocumentStore&)> work);

private:
    std::shared_ptr<DocumentStore> store_;
    // Last: destroyed first, so no work runs once the backend is going.
    std::unique_ptr<dispatch::SerialQueue> queue_;
};

// A slash-separated path in segments; `problem` says why it cannot address anything.
struct ReferencePath {
    std::vector<std::string> segments;
    std::optional<std::string> problem;

    // `base` (may be empty) followed by the segments of `relative`.
    static ReferencePath append(const ReferencePath& base, const std::string& relative);
    std::string text() const;
};

}  // namespace platform::firebase
