#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pravix::test {

// A throw-away PostgreSQL cluster for the tests of the server engine: initdb and the server of
// Debian's postgresql package (found under /usr/lib/postgresql/<version>/bin), listening only on
// a Unix socket in a temporary folder, trusting local connections, without fsync. When the tests
// run as root the cluster runs as the unprivileged user "nobody" (PostgreSQL refuses root). The
// first cluster made by a build is kept as a template in the build folder, which later clusters
// copy instead of running initdb. The server is stopped and its folder removed with the object,
// and it also stops if the test process dies. One cluster per test process is plenty: see shared().
class TestPostgres {
public:
    // Starts a cluster; null with `problem` filled when it cannot, the server programs not being
    // installed included (the tests of the server engine then fail: they are never skipped).
    static std::unique_ptr<TestPostgres> start(std::string& problem);
    // The cluster of this test process, started on first use (null after a failed start, with the
    // reason in `problem`).
    static TestPostgres* shared(std::string& problem);
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    // A libpq URL of an empty database of this cluster, another at each call (the first is the
    // cluster's own "postgres" database).
    std::string newDatabaseURL(std::string& problem);
    // The URL of the cluster's "postgres" database.
    const std::string& url() const { return url_; }

    // Stops the server and every process it started (SIGSTOP), as a machine that stops answering
    // would: connections stay open and nothing answers. thaw() lets them all go on (SIGCONT).
    bool freeze();
    bool thaw();

    // Runs `sql` (one or more statements) on the database that `databaseURL` names, as the
    // URL's user; the first column of the last row it gives, or empty. `problem` is filled when the
    // statements fail.
    static std::string execute(const std::string& databaseURL, const std::string& sql, std::string& problem);

private:
    TestPostgres() = default;

    std::filesystem::path folder_;
    pid_t server_ = -1;
    std::string url_;
    int databases_ = 0;
};

}  // namespace pravix::test
