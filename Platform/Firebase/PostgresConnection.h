#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace platform::firebase {

// One libpq connection whose every round trip, the connection itself included, ends within a time
// limit: libpq is driven without blocking and the socket is polled against a deadline, so a server
// that stops answering (a stopped process, a lost network, a Unix socket whose server is frozen)
// costs a call the limit and no more. A connection that missed its deadline is in an unknown state
// and is never used again.
class PostgresConnection {
public:
    enum class Failure {
        none,
        refused,   // the server answered with an error; the connection is still usable
        lost,      // the connection broke, or could not be made
        timedOut,  // no answer within the limit
    };

    struct ResultDeleter {
        void operator()(PGresult* result) const;
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;

    struct Answer {
        Result result;                    // set unless lost or timedOut
        Failure failure = Failure::none;
        std::string message;              // the first line of libpq's or the server's message
    };

    // Connects to `url` (a libpq connection URI). Null with `failure` and `message` filled when it
    // cannot within `limit`.
    static std::unique_ptr<PostgresConnection> open(const std::string& url, std::chrono::milliseconds limit,
                                                    Failure& failure, std::string& message);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // One statement with text parameters (never spliced into the SQL text); `wantsRows` tells a
    // query from a command.
    Answer run(const char* sql, const std::vector<std::string>& params, bool wantsRows);
    bool usable() const;

private:
    PostgresConnection(PGconn* connection, std::chrono::milliseconds limit);

    PGconn* connection_;
    std::chrono::milliseconds limit_;
    bool abandoned_ = false;
};

}  // namespace platform::firebase
