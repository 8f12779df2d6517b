/*
 * Runs one HTTP exchange over libsoup and hands its outcome to a completion on the main queue.
 * start sends the message asynchronously and may arm a timer. onSent passes the response stream to
 * headersArrived, which checks the declared length against the limit and then loops readNext,
 * onRead and chunkArrived, appending reads of up to 64 KiB to body_ until a zero-length read ends
 * the body. The reading paths stop the timer and close the stream before going through
 * deliverLater, so the completion runs on a later main-queue turn. Cancellation and the timer
 * share one GCancellable, and the cancelled_ and timedOut_ flags decide how the resulting error is
 * reported.
 */
#include "Platform/Net/SoupHTTPTask.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"

namespace platform::net {
namespace {

// Read size of one body chunk.
constexpr gsize chunkBytes = 64 * 1024;

// The foreach callback gets the local headers object through its data argument and passes each
// name and value pair to add, in the order libsoup visits them.
HTTPHeaders headersOf(SoupMessageHeaders* soupHeaders) {
    HTTPHeaders headers;
    soup_message_headers_foreach(
        soupHeaders,
        [](const char* name, const char* value, gpointer data) { static_cast<HTTPHeaders*>(data)->add(name, value); },
        &headers);
    return headers;
}

// "64 KiB", "4 MiB", "1000 bytes".
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = kib * kib;
    // MiB is tested first so that 1048576 prints "1 MiB" rather than "1024 KiB"; 65536 gives "64
    // KiB", 1536 is not a whole KiB and gives "1536 bytes", and 0 gives "0 bytes".
    if (bytes >= mib && bytes % mib == 0) {
        return std::to_string(bytes / mib) + " MiB";
    }
    if (bytes >= kib && bytes % kib == 0) {
        return std::to_string(bytes / kib) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The body length the answer declares, when it is the length of what will be read: a content
// coding (decoded by the session) makes the declared length that of the coded bytes, and some
// statuses have no body at all.
std::optional<goffset> declaredBodyLength(SoupMessage* message) {
    // These answers never carry a body, whatever length their head names.
    const guint status = soup_message_get_status(message);
    // Covers every status below 200, as well as 204 and 304.
    if (status < 200 || status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_NOT_MODIFIED) {
        return std::nullopt;
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    // Only Content-Length framing names a length; chunked or close-delimited answers return
    // nullopt, so they get neither the early size check nor the truncation check.
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) {
        return std::nullopt;
    }
    const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
    // A missing header counts as identity. Any other coding, compared case-insensitively (for
    // example "gzip"), skips both checks, because reads return decoded bytes that the coded length
    // does not count.
    if (coding != nullptr && g_ascii_strcasecmp(coding, "identity") != 0) {
        return std::nullopt;
    }
    return soup_message_headers_get_content_length(headers);
}

}  // namespace

// The cancellable is created here and owned by the task, then released in the destructor. It is
// shared by the send, every read, the timer and cancel.
SoupHTTPTask::SoupHTTPTask(HTTPCompletion completion, std::optional<std::size_t> maxBodyBytes)
    : completion_(std::move(completion)), cancellable_(g_cancellable_new()), maxBodyBytes_(maxBodyBytes) {}

// message_ is still null when start never ran, for example on the failLater path. stopTimer
// removes any armed source, and removing it runs its destroy notify, which frees the heap
// weak_ptr.
SoupHTTPTask::~SoupHTTPTask() {
    stopTimer();
    closeStream();
    if (message_ != nullptr) {
        g_object_unref(message_);
    }
    g_object_unref(cancellable_);
}

void SoupHTTPTask::start(SoupSession* session, SoupMessage* message, std::optional<std::chrono::milliseconds> timeout) {
    message_ = message;
    if (timeout) {
        // A negative timeout becomes 0 ms, so the timer fires on the next loop turn, and anything
        // above G_MAXUINT is capped; for example, -5 ms becomes 0.
        auto milliseconds = std::max<std::chrono::milliseconds::rep>(timeout->count(), 0);
        // The timer holds only a weak reference, so a pending timeout never keeps the task alive.
        // The destroy notify deletes the heap weak_ptr whenever GLib drops the source.
        timer_ = g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(std::min<std::chrono::milliseconds::rep>(milliseconds, G_MAXUINT)),
            &SoupHTTPTask::onTimeout, new std::weak_ptr<SoupHTTPTask>(weak_from_this()),
            [](gpointer data) { delete static_cast<std::weak_ptr<SoupHTTPTask>*>(data); });
    }
    // The callback owns this strong reference and always runs, cancelled or not.
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable_, &SoupHTTPTask::onSent,
                            new std::shared_ptr<SoupHTTPTask>(shared_from_this()));
}

// Nothing is sent and no timer is armed, so this path only queues the failure; message_ stays
// null.
void SoupHTTPTask::failLater(HTTPError error) {
    deliverLater(HTTPResult<HTTPResponse>::failure(std::move(error)));
}

// A second cancel, or a cancel after delivery, does nothing. A delivery already queued is then
// dropped by the cancelled_ check in deliver.
void SoupHTTPTask::cancel() {
    if (cancelled_ || finished_) {
        return;
    }
    cancelled_ = true;
    stopTimer();
    // Released before cancelling, since libsoup may call back from inside g_cancellable_cancel.
    HTTPCompletion dropped = std::move(completion_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // dropped destroys the callable's captures once g_cancellable_cancel has returned.
    completion_ = nullptr;
    g_cancellable_cancel(cancellable_);
}

void SoupHTTPTask::onSent(GObject* source, GAsyncResult* result, gpointer data) {
    // Adopts the heap shared_ptr allocated in start, so this strong reference is released when the
    // callback returns, even if headersArrived throws.
    std::unique_ptr<std::shared_ptr<SoupHTTPTask>> self(static_cast<std::shared_ptr<SoupHTTPTask>*>(data));
    GError* error = nullptr;
    // Returns the body stream with a reference the caller owns, or null with error set;
    // headersArrived takes that reference into stream_.
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    // Nothing may throw into libsoup; an allocation failure here loses only this answer.
    try {
        (*self)->headersArrived(stream, error);
    } catch (...) {
    }
    g_clear_error(&error);
}

void SoupHTTPTask::onRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<SoupHTTPTask>> self(static_cast<std::shared_ptr<SoupHTTPTask>*>(data));
    GError* error = nullptr;
    // At the end of the stream this yields an empty GBytes, not null; null comes with an error,
    // which includes a cancellation.
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    // If chunkArrived throws, the stream is closed, so no further read is queued and the loop
    // stops.
    try {
        (*self)->chunkArrived(chunk, error);
    } catch (...) {
        (*self)->closeStream();
    }
    // chunkArrived copies the bytes into body_, so the chunk is released here in every case.
    if (chunk != nullptr) {
        g_bytes_unref(chunk);
    }
    g_clear_error(&error);
}

// If the task is already gone, lock fails and the source is simply removed.
gboolean SoupHTTPTask::onTimeout(gpointer data) {
    if (std::shared_ptr<SoupHTTPTask> task = static_cast<std::weak_ptr<SoupHTTPTask>*>(data)->lock()) {
        task->timer_ = 0;  // GLib removes the source on return
        // Set before cancelling so that failWith reports a timeout rather than the cancellation
        // error the pending operation finishes with. cancelled_ stays false, so that error reaches
        // failWith.
        task->timedOut_ = true;
        g_cancellable_cancel(task->cancellable_);
    }
    return G_SOURCE_REMOVE;
}

// A timer_ of 0 means no armed source, which is why onTimeout clears it before GLib removes the
// source itself.
void SoupHTTPTask::stopTimer() {
    if (timer_ != 0) {
        g_source_remove(timer_);
        timer_ = 0;
    }
}

// Several ending paths and the destructor all call this, so a null stream_ makes every call after
// the first do nothing.
void SoupHTTPTask::closeStream() {
    if (stream_ == nullptr) {
        return;
    }
    // Asynchronous, so that closing never waits on the network; the close holds the stream.
    g_input_stream_close_async(
        stream_, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
        },
        nullptr);
    // Drops the task's own reference once the close has started.
    g_object_unref(stream_);
    stream_ = nullptr;
}

// The stream is stored first so that the cancelled path, the failure path and the destructor all
// release it.
void SoupHTTPTask::headersArrived(GInputStream* stream, GError* error) {
    stream_ = stream;
    if (cancelled_) {
        stopTimer();
        closeStream();
        return;
    }
    if (error != nullptr || stream == nullptr) {
        failWith(error);
        return;
    }
    // Rejects an oversized answer before any body is read. For example, with a limit of 1048576
    // and a Content-Length of 2000000, it fails with "The answer is larger than the limit of 1
    // MiB.".
    if (maxBodyBytes_) {
        std::optional<goffset> declared = declaredBodyLength(message_);
        if (declared && static_cast<std::uint64_t>(*declared) > *maxBodyBytes_) {
            failTooLarge();
            return;
        }
    }
    readNext();
}

// Each read carries its own strong reference to onRead and uses the shared cancellable, so cancel
// or the timer interrupts it.
void SoupHTTPTask::readNext() {
    g_input_stream_read_bytes_async(stream_, chunkBytes, G_PRIORITY_DEFAULT, cancellable_, &SoupHTTPTask::onRead,
                                    new std::shared_ptr<SoupHTTPTask>(shared_from_this()));
}

void SoupHTTPTask::chunkArrived(GBytes* chunk, GError* error) {
    if (cancelled_) {
        stopTimer();
        closeStream();
        return;
    }
    if (error != nullptr || chunk == nullptr) {
        failWith(error);
        return;
    }
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    // A zero-length read marks the end of the body.
    if (size == 0) {
        // A body that ends before the length its answer declared was cut off on the way, and is
        // never taken for the whole answer.
        std::optional<goffset> declared = declaredBodyLength(message_);
        // For example, a declared length of 1000 with 600 bytes read fails as a transport error;
        // an answer with no declared length accepts whatever arrived.
        if (declared && static_cast<std::uint64_t>(*declared) != body_.size()) {
            stopTimer();
            closeStream();
            body_ = Bytes();
            deliverLater(HTTPResult<HTTPResponse>::failure(
                HTTPError::Kind::transport, "The connection closed before the whole answer arrived."));
            return;
        }
        stopTimer();
        closeStream();
        // Status and headers are read from the message only now, once the whole body has arrived.
        HTTPResponse response;
        response.statusCode = static_cast<int>(soup_message_get_status(message_));
        response.headers = headersOf(soup_message_get_response_headers(message_));
        response.body = std::move(body_);
        body_ = Bytes();
        deliverLater(HTTPResult<HTTPResponse>::success(std::move(response)));
        return;
    }
    // Checked before appending, so body_ never exceeds the limit. For example, with a limit of
    // 100000, 65536 held and 65536 more arriving, 131072 exceeds it and the answer fails; a total
    // exactly at the limit is accepted.
    if (maxBodyBytes_ && body_.size() + size > *maxBodyBytes_) {
        failTooLarge();
        return;
    }
    body_.insert(body_.end(), data, data + size);
    readNext();
}

// timedOut_ is checked first because the task's own timer ends the operation with a cancellation
// error. GIO's own timed-out errors also map to timedOut, and a null error gets a generic message.
void SoupHTTPTask::failWith(GError* error) {
    stopTimer();
    closeStream();
    body_ = Bytes();
    if (timedOut_) {
        deliverLater(HTTPResult<HTTPResponse>::failure(HTTPError::Kind::timedOut, "The request timed out."));
    } else if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        deliverLater(HTTPResult<HTTPResponse>::failure(HTTPError::Kind::timedOut, error->message));
    } else {
        deliverLater(HTTPResult<HTTPResponse>::failure(HTTPError::Kind::transport,
                                                       error != nullptr ? error->message : "The request failed."));
    }
}

void SoupHTTPTask::failTooLarge() {
    stopTimer();
    closeStream();
    body_ = Bytes();
    deliverLater(HTTPResult<HTTPResponse>::failure(
        HTTPError::Kind::tooLarge, "The answer is larger than the limit of " + sizeText(*maxBodyBytes_) + "."));
}

// The lambda holds a strong reference, so the task lives until delivery even after its handle is
// released.
void SoupHTTPTask::deliverLater(HTTPResult<HTTPResponse> result) {
    dispatch::MainQueue::shared().async(
        [self = shared_from_this(), result = std::move(result)]() mutable { self->deliver(std::move(result)); });
}

// cancelled_ is tested when the delivery runs, so a cancel between queuing and running discards
// the result.
void SoupHTTPTask::deliver(HTTPResult<HTTPResponse> result) {
    if (cancelled_) {
        return;
    }
    finished_ = true;
    // finished_ is already set and completion_ is empty before the callback runs, so a cancel from
    // inside the completion does nothing.
    HTTPCompletion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion(std::move(result));
    }
}

}  // namespace platform::net
