// Built only where the desktop app is (PRAVIX_APP names it).
#if defined(PRAVIX_APP)

#include "tests/stores/StoreDamageKit.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

namespace pravix::stores {

namespace fs = std::filesystem;

namespace {

// The user and group id that runApp switches to when asked to run the app as nobody; it serves as
// both the uid and the gid.
constexpr uid_t nobody = 65534;

}  // namespace

// Gives nothing for a missing path, a folder or anything else that is not a regular file, so a
// caller can tell an absent store file from an empty one.
std::optional<std::string> fileBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The truncation means a shorter replacement leaves none of the old bytes behind; the temporary
// stream flushes and closes at the end of the statement.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each byte is the low eight bits of one mt19937 draw, so the same size and seed always give the
// same bytes and a damaged file can be made again.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// With keepLog, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE leaves a write-ahead log written here beside the
// file after close, instead of checkpointing it into the file.
void sql(const fs::path& file, const std::string& text, bool keepLog) {
    sqlite3* db = nullptr;
    // A failed open ends the call here with a fatal test failure, before any SQL runs.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    if (keepLog) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << text;
    sqlite3_free(error);
    sqlite3_close(db);
}

AppRun runApp(const fs::path& work, const fs::path& dataDir, const std::string& bundle, bool asNobody) {
    AppRun run;
    const fs::path config = work / "config.json";
    // Every endpoint is port 1 on the loopback address, so the app's requests fail locally instead
    // of reaching a server.
    writeBytes(config, R"({"tokenBaseURL": "http://127.0.0.1:1", "generationBaseURL": "http://127.0.0.1:1",)"
                       R"( "onboardingBaseURL": "http://127.0.0.1:1"})");
    // --exit-after makes the app quit on its own timer, which closes the pipe and ends the read
    // loop below.
    const std::vector<std::string> arguments = {
        PRAVIX_APP, "--headless", "--bundle-id", bundle, "--data-dir", dataDir.string(),
        "--resources", (work / "Resources").string(), "--config", config.string(),
        "--pictures-dir", (work / "pictures").string(), "--exit-after", "0.2"};
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return run;
    }
    // Standard error goes to app.err in `work`, so it never mixes with the lines returned.
    const std::string errors = (work / "app.err").string();
    const std::string home = "HOME=" + work.string();
    // What the app leaves allocated when it quits on its timer (screens, a presented alert) is no
    // concern of these cases; the unit and end-to-end tests look after leaks.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerOptions =
        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    // fork is used so the child can give up its groups and ids between the fork and execv.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::putenv(const_cast<char*>(home.c_str()));
        ::putenv(const_cast<char*>(sanitizerOptions.c_str()));
        // The groups and the gid are changed before the uid, because once the uid is nobody the
        // process may no longer change them. Any failure exits with 126, so the app never runs
        // with the ids it had.
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                         ::setresuid(nobody, nobody, nobody) != 0)) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads until end of file or 60 seconds, then SIGKILL. The one-second poll keeps the deadline
    // checked even while the app prints nothing.
    for (;;) {
        pollfd poller{output[0], POLLIN, 0};
        if (::poll(&poller, 1, 1000) > 0) {
            char chunk[4096];
            const ssize_t got = ::read(output[0], chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            text.append(chunk, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(output[0]);
    ::waitpid(child, &run.status, 0);
    // getline drops the newlines, and a last line without one is kept as well.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        run.lines.push_back(line);
    }
    return run;
}

// The map is keyed by suffix and emplace never overwrites, so of two set-aside entries with the
// same suffix only the first one iterated is kept.
std::map<std::string, fs::path> asideEntries(const fs::path& folder) {
    std::map<std::string, fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".unreadable-") == std::string::npos) {
            continue;
        }
        // Names ending in -wal or -shm are the log and shared-memory companions. Any other
        // set-aside entry, such as the main file, goes under "".
        const std::string suffix = name.ends_with("-wal") ? "-wal" : name.ends_with("-shm") ? "-shm" : "";
        found.emplace(suffix, entry.path());
    }
    return found;
}

}  // namespace pravix::stores

#endif  // PRAVIX_APP
