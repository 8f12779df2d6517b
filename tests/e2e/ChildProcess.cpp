/*
 * Starts a program with posix_spawn in a process group of its own, with its standard output on a
 * pipe, its standard error appended to a file and its standard input read from /dev/null. readSome
 * is the only code that reads the pipe: it splits the bytes into lines_ and keeps an unfinished
 * tail in partial_, and waitForLine and drain are both built on it. running and stop share
 * exited_, so the program is reaped only once. stop drains the pipe before and after it signals
 * the whole group, so output written up to the end is still kept.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace pravix::e2e {

namespace {

// Keeps each inherited variable whose name is not in `changes`, then appends every change, so a
// change replaces its variable. Example: environ HOME=/h and PATH=/p with changes {HOME: /t} gives
// PATH=/p, HOME=/t. An entry without '=' counts wholly as its name.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.find(name) == changes.end()) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers point into `texts`, which must outlive the result and stay unchanged; the final
// null ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments,
                                                  const std::map<std::string, std::string>& environment,
                                                  const std::filesystem::path& standardErrorFile, std::string& error) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the program; the dup2 below gives it only a copy of the
    // write end, as its standard output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Appending lets several launches share one error file.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, standardErrorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child lead a new group whose id is its pid, so kill(-pid_) reaches it and
    // the helpers it starts in that group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = mergedEnvironment(environment);
    auto argv = pointers(argumentTexts);
    auto envp = pointers(environmentTexts);
    pid_t pid = 0;
    // argv[0] must be a path: posix_spawn does not search PATH, and it returns an error number
    // rather than setting errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its write end so that a read returns end of file once the program and its
    // helpers have closed theirs.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        error = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pipeEnds[0]));
}

ChildProcess::~ChildProcess() {
    stop();
    if (output_ >= 0) {
        close(output_);
    }
}

// A timeout, a poll failure or EINTR all return true with nothing read. At end of file or on a
// read error the pipe is closed, and an unfinished last line is still kept. Example: reading
// "a\nb" adds "a", holds "b" in partial_ and adds it at end of file.
bool ChildProcess::readSome(std::chrono::milliseconds timeout) {
    if (output_ < 0) {
        return false;
    }
    pollfd entry{output_, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return true;
    }
    char buffer[8192];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    if (count <= 0) {
        if (count < 0 && errno == EINTR) {
            return true;
        }
        close(output_);
        output_ = -1;
        if (!partial_.empty()) {
            lines_.push_back(partial_);
            partial_.clear();
        }
        return false;
    }
    partial_.append(buffer, static_cast<std::size_t>(count));
    std::size_t newline;
    while ((newline = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, newline));
        partial_.erase(0, newline + 1);
    }
    return true;
}

// `checked` carries over between reads, so each line is tested once; the waits between tests last
// at most 200 ms, so the deadline is never passed by more than that.
std::optional<std::size_t> ChildProcess::waitForLine(const std::function<bool(const std::string&)>& wanted,
                                                     std::chrono::milliseconds timeout, std::size_t fromLine) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t checked = fromLine;
    for (;;) {
        for (; checked < lines_.size(); ++checked) {
            if (wanted(lines_[checked])) {
                return checked;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // Ends early only when the output is closed and no untested line is left.
        if (!readSome(std::min(left, std::chrono::milliseconds(200))) && checked >= lines_.size()) {
            return std::nullopt;  // the program has closed its output and nothing more will come
        }
    }
}

// Stops once the output is closed or a read that does not wait brings nothing new.
void ChildProcess::drain() {
    while (output_ >= 0) {
        const std::size_t before = lines_.size() + partial_.size();
        if (!readSome(std::chrono::milliseconds(0)) || lines_.size() + partial_.size() == before) {
            return;
        }
    }
}

// Asks without blocking; once an end has been recorded the answer stays false.
bool ChildProcess::running() {
    if (exited_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        recordEnding(status);
    }
    return !exited_;
}

void ChildProcess::recordEnding(int status) {
    exited_ = true;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        endingSignal_ = WTERMSIG(status);
    }
}

// Checks every 20 ms until `grace` runs out. A second call finds exited_ set and only signals the
// group and drains again.
void ChildProcess::stop(std::chrono::milliseconds grace) {
    drain();
    if (!exited_) {
        kill(-pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (running()) {
            kill(-pid_, SIGKILL);
            int status = 0;
            if (waitpid(pid_, &status, 0) == pid_) {
                recordEnding(status);
            } else {
                // The program could not be waited for; counting it as ended keeps later calls from
                // waiting again.
                exited_ = true;
            }
        }
    }
    // Helpers of the program (web processes) may outlive it for a moment; they share its group.
    kill(-pid_, SIGKILL);
    drain();
}

}  // namespace pravix::e2e
