#include "Platform/Foundation/Console.h"

#include <dlfcn.h>
#include <glib.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::foundation {

namespace {

constexpr std::size_t bufferCapacity = 64 * 1024;

// The signals after which the process ends, unless a handler installed before ours says otherwise.
constexpr std::array<int, 10> endingSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                               SIGTRAP, SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Never destroyed: lines printed by other objects' destructors at exit still need it.
struct Output {
    std::mutex mutex;  // held (through Hold) while the buffer or standard output is written
    std::array<char, bufferCapacity> bytes{};
    std::atomic<std::size_t> used{0};
    // How much of the buffer the write going on has put out, so that a thread that fails inside
    // the console writes only the rest.
    std::atomic<std::size_t> written{0};
    bool buffering = true;  // false once the exit flush has run: later lines go straight out
    std::atomic<bool> hasLoopThread{false};
    pthread_t loopThread{};  // the thread that turns the default main loop
    std::array<struct sigaction, endingSignals.size()> previousActions{};
    // Termination signals that came while another holder had the lock: that holder raises them
    // again as it lets go, once what it was writing is out.
    std::array<std::atomic<bool>, endingSignals.size()> deferred{};
};

Output* output = nullptr;

ConsoleCapture*& innermostCapture() {
    static ConsoleCapture* capture = nullptr;
    return capture;
}

// Whether this thread holds the console's lock. Initial-exec, so that a signal handler reads it
// without the dynamic loader.
__attribute__((tls_model("initial-exec"))) thread_local bool holding = false;

void raiseDeferred(Output& out);

// The console's lock, held by this thread.
class Hold {
public:
    explicit Hold(Output& out) : out_(out) {
        out_.mutex.lock();
        holding = true;
    }
    ~Hold() {
        holding = false;
        out_.mutex.unlock();
        raiseDeferred(out_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Output& out_;
};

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
    const std::size_t used = out.used.load(std::memory_order_acquire);
    std::size_t done = out.written.load(std::memory_order_acquire);
    while (done < used) {
        const ssize_t count = ::write(STDOUT_FILENO, out.bytes.data() + done, used - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            out.written.store(done, std::memory_order_release);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else {
            break;  // closed or broken: dropped, as a stream would drop it
        }
    }
    // Emptied before the progress is reset: whoever reads the two in between finds nothing left.
    out.used.store(0, std::memory_order_release);
    out.written.store(0, std::memory_order_release);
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
        Hold hold(out);
        flushLocked(out);
    }
    return FALSE;
}

gboolean checkTurn(GSource*) { return FALSE; }

gboolean dispatchTurn(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

GSourceFuncs turnFuncs = {prepareTurn, checkTurn, dispatchTurn, nullptr, nullptr, nullptr};

// --- Exit and signals ---

void flushAtExit() {
    Hold hold(*output);
    flushLocked(*output);
    output->buffering = false;
}

// The process ends now, without returning to what it was doing (a fault, an abort, a sanitizer's
// report): what is buffered goes out once. Async-signal-safe.
void flushAtTheEnd() {
    Output& out = *output;
    if (holding) {
        // This thread failed inside the console: the lines before `used` are whole, and of those
        // only the ones before `written` are out.
        const std::size_t used = out.used.load(std::memory_order_acquire);
        const std::size_t done = out.written.load(std::memory_order_acquire);
        if (done < used) {
            out.written.store(used, std::memory_order_release);  // a second pass writes nothing
            writeAll(out.bytes.data() + done, used - done);
        }
        return;
    }
    // Another thread may be writing: it has a moment to finish. One that is stuck (standard output
    // full and never read) is left alone rather than written over.
    for (int tries = 0; tries < 1000; ++tries) {
        if (out.mutex.try_lock()) {
            holding = true;
            writeBufferLocked(out);
            holding = false;
            out.mutex.unlock();
            return;
        }
        ::poll(nullptr, 0, 1);
    }
}

void flushAtSanitizerDeath() { flushAtTheEnd(); }

using DeathCallbackSetter = void (*)(void (*)());

// Hands `callback` to every sanitizer runtime in the process: each keeps a callback of its own, and
// GCC links AddressSanitizer and UndefinedBehaviorSanitizer as two libraries. Nothing happens in a
// program built without them.
void setSanitizerDeathCallbacks(void (*callback)()) {
    constexpr const char* setterName = "__sanitizer_set_death_callback";
    std::vector<DeathCallbackSetter> setters;
    const auto keep = [&setters](void* symbol) {
        const auto setter = reinterpret_cast<DeathCallbackSetter>(symbol);
        if (setter != nullptr && std::find(setters.begin(), setters.end(), setter) == setters.end()) {
            setters.push_back(setter);
        }
    };
    keep(::dlsym(RTLD_DEFAULT, setterName));  // a runtime linked into the program, or the first library's
    std::vector<std::string> libraries;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "san") != nullptr) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &libraries);
    for (const auto& library : libraries) {
        if (void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            void* symbol = ::dlsym(handle, setterName);
            Dl_info where{};
            // Only the library's own definition, not one it finds among its dependencies.
            if (symbol != nullptr && ::dladdr(symbol, &where) != 0 && where.dli_fname != nullptr &&
                library == where.dli_fname) {
                keep(symbol);
            }
            ::dlclose(handle);
        }
    }
    for (const DeathCallbackSetter setter : setters) {
        setter(callback);
    }
}

std::size_t indexOf(int signal) {
    std::size_t index = 0;
    while (index < endingSignals.size() && endingSignals[index] != signal) {
        ++index;
    }
    return index;
}

// Termination signals may wait for the holder of the lock; the others end the process where it is
// (a fault recurs when its instruction runs again, abort and sanitizers do not come back).
bool mayWait(int signal) { return signal == SIGTERM || signal == SIGINT || signal == SIGHUP || signal == SIGQUIT; }

void takePreviousCourse(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = output->previousActions[indexOf(signal)];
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
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    Output& out = *output;
    if (!mayWait(signal)) {
        flushAtTheEnd();
        takePreviousCourse(signal, info, context);
        errno = savedErrno;
        return;
    }
    // Marked before the lock is tried: a holder that lets go after a failed try sees the mark.
    const std::size_t index = indexOf(signal);
    out.deferred[index].store(true, std::memory_order_seq_cst);
    if (!out.mutex.try_lock()) {
        // Interrupted in the middle of a print or a write (this thread or another): writing the
        // buffer here would repeat what that write has put out. It finishes, then raises the
        // signal again.
        errno = savedErrno;
        return;
    }
    holding = true;
    writeBufferLocked(out);
    holding = false;
    const bool ours = out.deferred[index].exchange(false, std::memory_order_seq_cst);
    out.mutex.unlock();
    if (ours) {
        takePreviousCourse(signal, info, context);
    }
    raiseDeferred(out);
    errno = savedErrno;
}

void raiseDeferred(Output& out) {
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        if (out.deferred[i].load(std::memory_order_seq_cst) && out.deferred[i].exchange(false)) {
            ::raise(endingSignals[i]);
        }
    }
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
        // A sanitizer that reports an error ends the process with _exit (or abort), past the exit
        // flush: its death callback puts out the lines printed before the report.
        setSanitizerDeathCallbacks(flushAtSanitizerDeath);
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
    Hold hold(out);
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
    Hold hold(out);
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
