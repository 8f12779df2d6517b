#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// The app's console: plain lines on standard output, exactly as given, in the order printed.
// Safe from any thread.
//
// Lines are buffered, not written one system call each. The buffer goes out
//  - at each turn of the default GLib main loop (before the loop waits for events),
//  - when it fills up (a line longer than the buffer goes out on its own, after the buffer),
//  - at exit (std::exit or returning from main), and
//  - on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP) or a termination signal
//    (SIGTERM, SIGINT, SIGHUP, SIGQUIT), before the signal takes its previous course (a termination
//    signal that comes in the middle of a print or a write takes it once that has ended), and
//  - when a sanitizer ends the program after its report,
// so a line printed before the process ends is written once and never lost. Only _exit and SIGKILL
// drop what a turn has not yet written.
class Console {
public:
    // Appends `line` and a line feed to the console's output.
    static void print(std::string_view line);
    // The line `prefix` + `text`, without joining the two first.
    static void print(std::string_view prefix, std::string_view text);
    // Writes out what is buffered now (standard output's own buffer first).
    static void flush();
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
