#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// The app's console: plain lines on standard output, exactly as given. Safe from any thread.
class Console {
public:
    // Writes `line` and a line feed to standard output and flushes.
    static void print(std::string_view line);
};

// While alive, Console::print appends to this capture instead of writing to standard output
// (the innermost live capture wins). One entry per print call. For tests.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    void clear();

private:
    friend class Console;
    void append(std::string_view line);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    ConsoleCapture* previous_ = nullptr;
};

}  // namespace platform::foundation
