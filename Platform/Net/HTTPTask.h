#pragma once

#include <memory>

namespace platform::net {

// The handle of one request in flight. Dropping the handle does not cancel the request.
//
// cancel(): the request is abandoned and its completion is never called (it is destroyed
// instead, releasing what it captured). Cancelling after the completion ran does nothing.
// Main thread only.
class HTTPTask {
public:
    virtual ~HTTPTask() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
    // True once the completion has run (never true for a cancelled task).
    virtual bool isFinished() const = 0;
};

}  // namespace platform::net
