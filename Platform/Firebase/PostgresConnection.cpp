#include "Platform/Firebase/PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform::firebase {

namespace {

using Clock = std::chrono::steady_clock;

// The first line of libpq's message (they end in a line feed, and may add a detail line).
std::string firstLine(const char* message) {
    std::string text = message != nullptr ? message : "";
    text = text.substr(0, text.find('\n'));
    return text.empty() ? std::string("no reason given") : text;
}

std::string describe(std::chrono::milliseconds limit) {
    return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                     : std::to_string(limit.count()) + " ms";
}

// Waits until `socket` is ready for `events` (or in error, which libpq then reports) or the
// deadline has passed. The events that are ready; none when the deadline came first.
short waitUntil(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{socket, events, 0};
        const int count = ::poll(&ready, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (count > 0) {
            return ready.revents != 0 ? ready.revents : events;
        }
        if (count == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return events;
        }
    }
}

void ignoreNotice(void*, const char*) {}

bool failed(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE;
}

}  // namespace

void PostgresConnection::ResultDeleter::operator()(PGresult* result) const { PQclear(result); }

PostgresConnection::PostgresConnection(PGconn* connection, std::chrono::milliseconds limit)
    : connection_(connection), limit_(limit) {}

PostgresConnection::~PostgresConnection() {
    // Non-blocking: the farewell message is dropped, never waited for, when the server is stuck.
    PQfinish(connection_);
}

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& url, std::chrono::milliseconds limit,
                                                             Failure& failure, std::string& message) {
    // Entries before the URL are defaults that the URL's own parameters override. Over TCP the
    // kernel also gives up on a peer that acknowledges nothing within the limit, and keep-alives
    // find a connection that died while it was idle before a statement is sent into it.
    const std::string unacknowledged = std::to_string(limit.count());
    const char* keywords[] = {"application_name", "client_encoding",     "keepalives",       "keepalives_idle",
                              "keepalives_interval", "keepalives_count", "tcp_user_timeout", "dbname",
                              nullptr};
    const char* values[] = {"pravix", "UTF8", "1", "30", "10", "3", unacknowledged.c_str(), url.c_str(), nullptr};
    PGconn* connection = PQconnectStartParams(keywords, values, /*expand_dbname=*/1);
    const auto fail = [&](Failure why, std::string text) -> std::unique_ptr<PostgresConnection> {
        failure = why;
        message = std::move(text);
        PQfinish(connection);
        return nullptr;
    };
    if (connection == nullptr) {
        failure = Failure::lost;
        message = "out of memory";
        return nullptr;
    }
    if (PQstatus(connection) == CONNECTION_BAD) {
        return fail(Failure::lost, firstLine(PQerrorMessage(connection)));
    }
    // libpq leaves the connection's own connect_timeout to callers that poll: this deadline is it.
    const auto deadline = Clock::now() + limit;
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED) {
            return fail(Failure::lost, firstLine(PQerrorMessage(connection)));
        }
        if (status == PGRES_POLLING_READING || status == PGRES_POLLING_WRITING) {
            const short wanted = status == PGRES_POLLING_READING ? POLLIN : POLLOUT;
            if (waitUntil(PQsocket(connection), wanted, deadline) == 0) {
                return fail(Failure::timedOut, "no answer within " + describe(limit));
            }
        }
        status = PQconnectPoll(connection);
    }
    if (PQsetnonblocking(connection, 1) != 0) {
        return fail(Failure::lost, firstLine(PQerrorMessage(connection)));
    }
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    failure = Failure::none;
    message.clear();
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(connection, limit));
}

bool PostgresConnection::usable() const { return !abandoned_ && PQstatus(connection_) == CONNECTION_OK; }

PostgresConnection::Answer PostgresConnection::run(const char* sql, const std::vector<std::string>& params,
                                                   bool wantsRows) {
    Answer answer;
    const auto broken = [&]() -> Answer {
        answer.result.reset();
        answer.failure = Failure::lost;
        answer.message = firstLine(PQerrorMessage(connection_));
        return std::move(answer);
    };
    const auto late = [&]() -> Answer {
        // The statement may still be on its way or running: this connection's next answer would
        // be that statement's, so it is given up.
        abandoned_ = true;
        answer.result.reset();
        answer.failure = Failure::timedOut;
        answer.message = "no answer within " + describe(limit_);
        return std::move(answer);
    };
    if (!usable()) {
        return broken();
    }
    const auto deadline = Clock::now() + limit_;
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params) {
        values.push_back(param.c_str());
    }
    // Without parameters the simple protocol, which also takes several statements at once.
    const int sent = params.empty() ? PQsendQuery(connection_, sql)
                                    : PQsendQueryParams(connection_, sql, static_cast<int>(values.size()), nullptr,
                                                        values.data(), nullptr, nullptr, /*resultFormat=*/0);
    if (sent == 0) {
        return broken();
    }
    for (int left = PQflush(connection_); left != 0; left = PQflush(connection_)) {
        if (left < 0) {
            return broken();
        }
        const short ready = waitUntil(PQsocket(connection_), POLLIN | POLLOUT, deadline);
        if (ready == 0) {
            return late();
        }
        // The server may be sending while it reads: libpq must take that in to go on writing.
        if ((ready & POLLIN) != 0 && PQconsumeInput(connection_) == 0) {
            return broken();
        }
    }
    // One result per statement: the first that failed stands, else the last.
    for (;;) {
        while (PQisBusy(connection_) != 0) {
            if (waitUntil(PQsocket(connection_), POLLIN, deadline) == 0) {
                return late();
            }
            if (PQconsumeInput(connection_) == 0) {
                return broken();
            }
        }
        Result next(PQgetResult(connection_));
        if (!next) {
            break;
        }
        if (!answer.result || !failed(answer.result.get())) {
            answer.result = std::move(next);
        }
    }
    if (!answer.result) {
        return broken();
    }
    if (PQresultStatus(answer.result.get()) != (wantsRows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) {
        answer.message = firstLine(PQresultErrorMessage(answer.result.get()));
        answer.failure = PQstatus(connection_) == CONNECTION_OK ? Failure::refused : Failure::lost;
        if (answer.failure == Failure::lost) {
            answer.result.reset();
        }
    }
    return answer;
}

}  // namespace platform::firebase
