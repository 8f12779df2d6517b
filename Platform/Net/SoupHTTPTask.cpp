#include "Platform/Net/SoupHTTPTask.h"

#include <new>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::net {
namespace {

HTTPHeaders headersOf(SoupMessageHeaders* soupHeaders) {
    HTTPHeaders headers;
    soup_message_headers_foreach(
        soupHeaders,
        [](const char* name, const char* value, gpointer data) { static_cast<HTTPHeaders*>(data)->add(name, value); },
        &headers);
    return headers;
}

}  // namespace

SoupHTTPTask::SoupHTTPTask(HTTPCompletion completion)
    : completion_(std::move(completion)), cancellable_(g_cancellable_new()) {}

SoupHTTPTask::~SoupHTTPTask() {
    stopTimer();
    if (message_ != nullptr) {
        g_object_unref(message_);
    }
    g_object_unref(cancellable_);
}

void SoupHTTPTask::start(SoupSession* session, SoupMessage* message, std::optional<std::chrono::milliseconds> timeout) {
    message_ = message;
    if (timeout) {
        auto milliseconds = std::max<std::chrono::milliseconds::rep>(timeout->count(), 0);
        timer_ = g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(std::min<std::chrono::milliseconds::rep>(milliseconds, G_MAXUINT)),
            &SoupHTTPTask::onTimeout, new std::weak_ptr<SoupHTTPTask>(weak_from_this()),
            [](gpointer data) { delete static_cast<std::weak_ptr<SoupHTTPTask>*>(data); });
    }
    // The callback owns this strong reference and always runs, cancelled or not.
    soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, cancellable_, &SoupHTTPTask::onSent,
                                     new std::shared_ptr<SoupHTTPTask>(shared_from_this()));
}

void SoupHTTPTask::failLater(HTTPError error) {
    deliverLater(HTTPResult<HTTPResponse>::failure(std::move(error)));
}

void SoupHTTPTask::cancel() {
    if (cancelled_ || finished_) {
        return;
    }
    cancelled_ = true;
    stopTimer();
    // Released before cancelling, since libsoup may call back from inside g_cancellable_cancel.
    HTTPCompletion dropped = std::move(completion_);
    completion_ = nullptr;
    g_cancellable_cancel(cancellable_);
}

void SoupHTTPTask::onSent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<SoupHTTPTask>> self(static_cast<std::shared_ptr<SoupHTTPTask>*>(data));
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    // Nothing may throw into libsoup; an allocation failure here loses only this answer.
    try {
        (*self)->finish(body, error);
    } catch (...) {
    }
    if (body != nullptr) {
        g_bytes_unref(body);
    }
    g_clear_error(&error);
}

gboolean SoupHTTPTask::onTimeout(gpointer data) {
    if (std::shared_ptr<SoupHTTPTask> task = static_cast<std::weak_ptr<SoupHTTPTask>*>(data)->lock()) {
        task->timer_ = 0;  // GLib removes the source on return
        task->timedOut_ = true;
        g_cancellable_cancel(task->cancellable_);
    }
    return G_SOURCE_REMOVE;
}

void SoupHTTPTask::stopTimer() {
    if (timer_ != 0) {
        g_source_remove(timer_);
        timer_ = 0;
    }
}

void SoupHTTPTask::finish(GBytes* body, GError* error) {
    stopTimer();
    if (cancelled_) {
        return;
    }
    if (error != nullptr || body == nullptr) {
        if (timedOut_) {
            deliverLater(HTTPResult<HTTPResponse>::failure(HTTPError::Kind::timedOut, "The request timed out."));
        } else if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            deliverLater(HTTPResult<HTTPResponse>::failure(HTTPError::Kind::timedOut, error->message));
        } else {
            deliverLater(HTTPResult<HTTPResponse>::failure(
                HTTPError::Kind::transport, error != nullptr ? error->message : "The request failed."));
        }
        return;
    }
    HTTPResponse response;
    response.statusCode = static_cast<int>(soup_message_get_status(message_));
    response.headers = headersOf(soup_message_get_response_headers(message_));
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
    if (size > 0) {
        response.body.assign(data, data + size);
    }
    deliverLater(HTTPResult<HTTPResponse>::success(std::move(response)));
}

void SoupHTTPTask::deliverLater(HTTPResult<HTTPResponse> result) {
    dispatch::MainQueue::shared().async(
        [self = shared_from_this(), result = std::move(result)]() mutable { self->deliver(std::move(result)); });
}

void SoupHTTPTask::deliver(HTTPResult<HTTPResponse> result) {
    if (cancelled_) {
        return;
    }
    finished_ = true;
    HTTPCompletion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion(std::move(result));
    }
}

}  // namespace platform::net
