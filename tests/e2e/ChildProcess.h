#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace pravix::e2e {

// A program started by a test, in a process group of its own (so that the helper processes it
// starts end with it). Its standard output is read line by line by this object; its standard error
// goes to a file. The destructor stops whatever still runs.
class ChildProcess {
public:
    // Starts `arguments[0]` (a path) with the rest as its arguments and the test's environment
    // changed by `environment` (a value replaces the variable of that name). Null when the program
    // cannot be started; `error` then says why.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                               const std::map<std::string, std::string>& environment,
                                               const std::filesystem::path& standardErrorFile, std::string& error);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads output until a line read from now on, or one already read at or after `fromLine`,
    // satisfies `wanted`, the program ends, or `timeout` passes. Returns the index of that line.
    std::optional<std::size_t> waitForLine(const std::function<bool(const std::string&)>& wanted,
                                           std::chrono::milliseconds timeout, std::size_t fromLine = 0);
    // Reads what is there without waiting.
    void drain();
    // Every complete line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    bool running();
    // The code the program exited with, once running() saw it end by exiting.
    std::optional<int> exitCode() const { return exitCode_; }
    // The signal that ended the program, once it was seen to end by one.
    std::optional<int> endingSignal() const { return endingSignal_; }
    // SIGTERM to the group, then SIGKILL after `grace`; waits for the program. Idempotent.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}
    void recordEnding(int status);
    // Reads for at most `timeout`; false once the output has ended.
    bool readSome(std::chrono::milliseconds timeout);

    pid_t pid_;
    int output_;
    bool exited_ = false;
    std::optional<int> exitCode_;
    std::optional<int> endingSignal_;
    std::string partial_;
    std::vector<std::string> lines_;
};

}  // namespace pravix::e2e
