#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <optional>

#include "Platform/Net/HTTPClient.h"

namespace platform::net {

// One libsoup request behind an HTTPTask handle (internal to HTTPClient). The body is read from
// the response stream chunk by chunk, so that a size limit stops an answer while it streams in.
//
// Lifetime: each pending libsoup or GIO callback holds a strong reference until it has run, and
// the queued delivery holds one until it has run, so the task outlives its handle as long as work
// is pending. The completion is released as soon as the task is cancelled or has delivered.
class SoupHTTPTask final : public HTTPTask, public std::enable_shared_from_this<SoupHTTPTask> {
public:
    SoupHTTPTask(HTTPCompletion completion, std::optional<std::size_t> maxBodyBytes);
    ~SoupHTTPTask() override;

    void cancel() override;
    bool isCancelled() const override { return cancelled_; }
    bool isFinished() const override { return finished_; }

    // Sends message (adopting the reference) on session; a timeout arms a real-clock timer.
    void start(SoupSession* session, SoupMessage* message, std::optional<std::chrono::milliseconds> timeout);
    // Delivers a failure found before anything was sent, on the main queue like any answer.
    void failLater(HTTPError error);

private:
    static void onSent(GObject* source, GAsyncResult* result, gpointer data);
    static void onRead(GObject* source, GAsyncResult* result, gpointer data);
    static gboolean onTimeout(gpointer data);

    void headersArrived(GInputStream* stream, GError* error);
    void chunkArrived(GBytes* chunk, GError* error);
    void readNext();
    // Closes the body stream without reading the rest; libsoup then drops the connection.
    void closeStream();
    void failWith(GError* error);
    void failTooLarge();
    void deliverLater(HTTPResult<HTTPResponse> result);
    void deliver(HTTPResult<HTTPResponse> result);
    void stopTimer();

    HTTPCompletion completion_;
    GCancellable* cancellable_;
    SoupMessage* message_ = nullptr;
    GInputStream* stream_ = nullptr;
    std::optional<std::size_t> maxBodyBytes_;
    Bytes body_;
    guint timer_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    bool timedOut_ = false;
};

}  // namespace platform::net
