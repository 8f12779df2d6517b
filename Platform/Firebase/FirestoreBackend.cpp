/*
 * Runs engine work on a serial queue that each backend owns, and splits reference paths into
 * checked segments. Each queued closure holds its own share of the store.
 */
#include "Platform/Firebase/FirestoreBackend.h"

#include <utility>

#include "Platform/Dispatch/SerialQueue.h"

namespace platform::firebase {

FirestoreBackend::FirestoreBackend(std::unique_ptr<DocumentStore> store)
    : store_(std::move(store)), queue_(std::make_unique<dispatch::SerialQueue>("document database")) {}

FirestoreBackend::~FirestoreBackend() = default;

void FirestoreBackend::perform(std::function<void(DocumentStore&)> work) {
    queue_->async([store = store_, work = std::move(work)] { work(*store); });
}

ReferencePath ReferencePath::append(const ReferencePath& base, const std::string& relative) {
    ReferencePath path = base;
    // A path that already failed is returned unchanged, so the first problem survives chained
    // appends.
    if (path.problem) {
        return path;
    }
    if (relative.empty()) {
        path.problem = "an empty path names nothing";
        return path;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', start);
        // With no slash left, the length is npos, which takes the rest of the text; "a/b" gives
        // "a" then "b", while "a//b" or "a/" stops at an empty segment.
        const std::string segment = relative.substr(start, slash == std::string::npos ? slash : slash - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\0') != std::string::npos) {
            path.problem = "\"" + relative + "\" is not a valid path (empty, \".\" or \"..\" segment)";
            return path;
        }
        path.segments.push_back(segment);
        if (slash == std::string::npos) {
            return path;
        }
        start = slash + 1;
    }
}

std::string ReferencePath::text() const {
    std::string out;
    for (const auto& segment : segments) {
        // Joins the segments with single slashes and no leading one, so {"apps","x"} gives
        // "apps/x".
        out += (out.empty() ? "" : "/") + segment;
    }
    return out;
}

}  // namespace platform::firebase
