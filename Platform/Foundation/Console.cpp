#include "Platform/Foundation/Console.h"

#include <glib.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::foundation {

namespace {

constexpr std::size_t bufferCapacity = 64 * 1024;

// The signals after which the process ends, unless a handler installed before ours says otherwise.
constexpr std::array<int, 10> endingSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                               SIGTRAP, SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Never destroyed: lines printed by other objects' destructors at exit still need it.
struct Output {
    std::mutex mutex;  // held while the buffer or standard output is written outside a signal
    std::array<char, bufferCapacity> bytes{};
    std::atomic<std::size_t> used{0};
    bool buffering = true;  // false once the exit flush has run: later lines go straight out
    std::atomic<bool> hasLoopThread{false};
    pthread_t loopThread{};  // the thread that turns the default main loop
    std::array<struct sigaction, endingSignals.size()> previousActions{};
};

Output* output = nullptr;

ConsoleCapture*& innermostCapture() {
    static ConsoleCapture* capture = nullptr;
    return capture;
}

// Async-signal-safe: only write(2) and poll(2). Output that cannot be written (closed or broken
// standard output) is dropped, as a stream would drop it.
void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else {
            return;
        }
    }
}

void writeBufferLocked(Output& out) {
    const std::size_t used = out.used.load(std::memory_order_relaxed);
    if (used > 0) {
        writeAll(out.bytes.data(), used);
        out.used.store(0, std::memory_order_release);
    }
}

void flushLocked(Output& out) {
    std::fflush(stdout);  // whatever went through stdio earlier keeps its place
    writeBufferLocked(out);
}

// --- Turns of the main loop ---

// A source on the default main context that never dispatches: its prepare step runs at the start
// of every iteration, before the loop polls and perhaps sleeps. Its priority is the highest so that
// no ready source of a higher one keeps its prepare step from running.
gboolean prepareTurn(GSource*, gint* timeout) {
    *timeout = -1;
    Output& out = *output;
    if (!out.hasLoopThread.load(std::memory_order_acquire)) {
        out.loopThread = pthread_self();
        out.hasLoopThread.store(true, std::memory_order_release);
    }
    if (out.used.load(std::memory_order_acquire) > 0) {
        std::lock_guard lock(out.mutex);
        flushLocked(out);
    }
    return FALSE;
}

gboolean checkTurn(GSource*) { return FALSE; }

gboolean dispatchTurn(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

GSourceFuncs turnFuncs = {prepareTurn, checkTurn, dispatchTurn, nullptr, nullptr, nullptr};

// --- Exit and signals ---

void flushAtExit() {
    std::lock_guard lock(output->mutex);
    flushLocked(*output);
    output->buffering = false;
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    Output& out = *output;
    if (out.mutex.try_lock()) {
        writeBufferLocked(out);
        out.mutex.unlock();
    } else {
        // Interrupted in the middle of a print: write what is complete and leave the rest as it is.
        writeAll(out.bytes.data(), out.used.load(std::memory_order_acquire));
    }
    std::size_t index = 0;
    while (index < endingSignals.size() && endingSignals[index] != signal) {
        ++index;
    }
    const struct sigaction& previous = out.previousActions[index];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
    } else {
        // The default course: put it back and let the signal take it once this handler returns (a
        // fault also recurs when the faulting instruction runs again).
        ::sigaction(signal, &previous, nullptr);
        ::raise(signal);
    }
    errno = savedErrno;
}

void installSignalHandlers(Output& out) {
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(endingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;  // an ignored signal stays ignored
        }
        out.previousActions[i] = current;
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        ::sigaction(endingSignals[i], &ours, nullptr);
    }
}

Output& installedOutput() {
    static Output& installed = []() -> Output& {
        output = new Output();
        GSource* source = g_source_new(&turnFuncs, sizeof(GSource));
        g_source_set_name(source, "console flush");
        g_source_set_priority(source, G_MININT);
        g_source_attach(source, nullptr);
        g_source_unref(source);  // the context keeps it
        std::atexit(flushAtExit);
        installSignalHandlers(*output);
        return *output;
    }();
    return installed;
}

std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void Console::print(std::string_view line) { print(line, std::string_view()); }

void Console::print(std::string_view prefix, std::string_view text) {
    Output& out = installedOutput();
    {
        std::lock_guard lock(captureMutex());
        if (ConsoleCapture* capture = innermostCapture()) {
            std::string line;
            line.reserve(prefix.size() + text.size());
            line.append(prefix).append(text);
            capture->append(line);
            return;
        }
    }
    const std::size_t length = prefix.size() + text.size() + 1;
    std::lock_guard lock(out.mutex);
    std::size_t used = out.used.load(std::memory_order_relaxed);
    if (!out.buffering || length > bufferCapacity - used) {
        flushLocked(out);
        used = 0;
        if (!out.buffering || length > bufferCapacity) {
            writeAll(prefix.data(), prefix.size());
            writeAll(text.data(), text.size());
            writeAll("\n", 1);
            return;
        }
    }
    char* end = out.bytes.data() + used;
    if (!prefix.empty()) {
        std::memcpy(end, prefix.data(), prefix.size());
    }
    if (!text.empty()) {
        std::memcpy(end + prefix.size(), text.data(), text.size());
    }
    end[length - 1] = '\n';
    out.used.store(used + length, std::memory_order_release);
    // A line from another thread comes out at the loop's next turn; make sure there is one soon.
    if (out.hasLoopThread.load(std::memory_order_acquire) && !pthread_equal(out.loopThread, pthread_self())) {
        g_main_context_wakeup(nullptr);
    }
}

void Console::flush() {
    Output& out = installedOutput();
    std::lock_guard lock(out.mutex);
    flushLocked(out);
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard lock(captureMutex());
    previous_ = innermostCapture();
    innermostCapture() = this;
}

ConsoleCapture::~ConsoleCapture() {
    std::lock_guard lock(captureMutex());
    // Usually the innermost; otherwise unlink it from the middle of the chain.
    for (ConsoleCapture** link = &innermostCapture(); *link != nullptr; link = &(*link)->previous_) {
        if (*link == this) {
            *link = previous_;
            break;
        }
    }
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ConsoleCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void ConsoleCapture::append(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

}  // namespace platform::foundation
