#include "Platform/Foundation/Console.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::foundation::Console;
using platform::foundation::ConsoleCapture;

// Standard output goes into a file for the test's lifetime; what reached the file can be read at
// any moment, without flushing anything.
class StdoutFile {
public:
    StdoutFile() : path_(folder_.path() / "stdout") {
        Console::flush();
        saved_ = ::dup(STDOUT_FILENO);
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
    }
    ~StdoutFile() {
        Console::flush();
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutFile(const StdoutFile&) = delete;
    StdoutFile& operator=(const StdoutFile&) = delete;

    std::string written() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pravix::test::TempDir folder_;
    std::filesystem::path path_;
    int saved_ = -1;
};

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    return text;
}

void printNumberedLines(int count) {
    for (int i = 0; i < count; ++i) {
        Console::print("line " + std::to_string(i));
    }
}

TEST(ConsoleTest, PrintWritesTheLineAndALineFeedToStandardOutput) {
    ::testing::internal::CaptureStdout();
    Console::print("Success with data: 12 bytes");
    Console::print("");
    Console::print("  spaced  ");
    Console::flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Success with data: 12 bytes\n\n  spaced  \n");
}

TEST(ConsoleTest, ALineGivenInTwoPartsIsOneLine) {
    StdoutFile out;
    {
        ConsoleCapture capture;
        Console::print("Saving favourite with ID: ", "cat");
        Console::print("", "");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Saving favourite with ID: cat", ""}));
    }
    Console::print("\u2728", "https://example.com/");
    Console::print("catch all", "");
    Console::print(std::string(70 * 1024, 'p'), std::string(10, 't'));  // longer than the buffer
    Console::flush();
    EXPECT_EQ(out.written(), "\u2728https://example.com/\ncatch all\n" + std::string(70 * 1024, 'p') +
                                 std::string(10, 't') + "\n");
}

TEST(ConsoleTest, LinesGoOutTogetherAtTheNextTurnOfTheMainLoop) {
    StdoutFile out;
    Console::print("first");
    Console::print("second");
    EXPECT_EQ(out.written(), "");
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(out.written(), "first\nsecond\n");
}

TEST(ConsoleTest, AFullBufferAndLongLinesKeepEveryLineInOrder) {
    StdoutFile out;
    const std::string longLine(200 * 1024, 'x');
    Console::print("before");
    printNumberedLines(20000);  // several buffers' worth
    Console::print(longLine);
    Console::print("after");
    Console::flush();
    EXPECT_EQ(out.written(), "before\n" + numberedLines(20000) + longLine + "\nafter\n");
}

TEST(ConsoleTest, ALineFromAnotherThreadGoesOutWithoutWaitingForOtherWork) {
    StdoutFile out;
    g_main_context_iteration(nullptr, FALSE);  // this thread turns the loop
    std::thread([] { Console::print("from a worker"); }).join();
    const bool written = platform::dispatch::MainQueue::shared().runUntil(
        [&] { return out.written() == "from a worker\n"; }, 10.0);
    EXPECT_TRUE(written) << out.written();
}

TEST(ConsoleTest, InnermostCaptureTakesTheLinesInsteadOfStandardOutput) {
    ::testing::internal::CaptureStdout();
    std::vector<std::string> outer;
    {
        ConsoleCapture outerCapture;
        Console::print("one");
        std::optional<ConsoleCapture> inner;
        inner.emplace();
        Console::print("two");
        EXPECT_EQ(inner->lines(), (std::vector<std::string>{"two"}));
        inner.reset();
        Console::print("three");
        outer = outerCapture.lines();
        outerCapture.clear();
        EXPECT_TRUE(outerCapture.lines().empty());
    }
    Console::print("four");
    Console::flush();
    EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "four\n");
}

TEST(ConsoleTest, CapturesMayEndOutOfOrder) {
    auto* first = new ConsoleCapture();
    ConsoleCapture second;
    delete first;  // unlinked from under `second`
    Console::print("to second");
    EXPECT_EQ(second.lines(), (std::vector<std::string>{"to second"}));
}

// How a child process that printed ends, and what the parent then finds on its standard output.
struct EndingCase {
    const char* name;
    void (*end)();
    bool endsBySignal;
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

class ConsoleEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ConsoleEndingTest, EveryPrintedLineIsWrittenBeforeTheProcessEnds) {
    StdoutFile out;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        printNumberedLines(3000);
        GetParam().end();
        std::_Exit(99);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0), GetParam().endsBySignal)
        << "status " << status;
    EXPECT_EQ(out.written(), numberedLines(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ConsoleEndingTest,
    ::testing::Values(EndingCase{"Exit", [] { std::exit(0); }, false},
                      EndingCase{"Abort", [] { std::abort(); }, true},
                      EndingCase{"Terminated", [] { ::raise(SIGTERM); }, true},
                      EndingCase{"Interrupted", [] { ::raise(SIGINT); }, true},
                      EndingCase{"Segfault", [] { ::raise(SIGSEGV); }, true}),
    [](const ::testing::TestParamInfo<EndingCase>& testCase) { return std::string(testCase.param.name); });

// Everything a pipe's reader gets until the writer closes it.
std::string readToEnd(int fd) {
    std::string text;
    char chunk[65536];
    for (ssize_t count; (count = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (count > 0) {
            text.append(chunk, static_cast<std::size_t>(count));
        } else if (errno != EINTR) {
            break;
        }
    }
    return text;
}

// The state letter of a process ("S": asleep in the kernel), from /proc.
char processState(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// The signal reaches the process while it is inside a write of the buffer that a full pipe holds
// up: the write has put out part of the buffer, and only its own end may put out the rest.
TEST(ConsoleTest, ATerminationSignalInTheMiddleOfAWriteLeavesEveryLineOnce) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A pipe smaller than the buffer: the first write of the buffer stops part of the way.
    ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    const int capacity = ::fcntl(pipeEnds[0], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    ASSERT_LT(capacity, 64 * 1024);
    const int count = 20000;  // several buffers' worth
    Console::flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[1]);
        printNumberedLines(count);
        Console::flush();
        std::_Exit(99);  // not reached: the signal ends it
    }
    ::close(pipeEnds[1]);
    // A full pipe and the child asleep: it is blocked in the write (it has no other reason to sleep).
    int waiting = 0;
    int status = 0;
    while (!(::ioctl(pipeEnds[0], FIONREAD, &waiting) == 0 && waiting == capacity && processState(child) == 'S')) {
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended before it filled the pipe";
        ::usleep(1000);
    }
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const std::string out = readToEnd(pipeEnds[0]);
    ::close(pipeEnds[0]);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    // The lines printed before the signal, each once and whole, and so at least the buffer that was
    // being written; the ones the child had not printed yet never come.
    const std::string all = numberedLines(count);
    EXPECT_GT(out.size(), static_cast<std::size_t>(capacity));
    EXPECT_TRUE(out == all.substr(0, out.size())) << "lines repeated or out of order";
    EXPECT_TRUE(!out.empty() && out.back() == '\n') << "a line cut off";
}

#ifdef __SANITIZE_ADDRESS__
// The program started again by ConsoleSanitizerTest with PRAVIX_CONSOLE_SANITIZER_CHILD set: it
// prints, then makes the sanitizer report an error, which ends it before main.
void failUnderTheSanitizer(const std::string& kind) {
    printNumberedLines(3000);
    if (kind == "address") {
        volatile char* bytes = new char[8];
        volatile int past = 8;
        bytes[past] = 1;
    } else {
        volatile int largest = INT_MAX;
        const int beyond = largest + 1;
        std::printf("%d\n", beyond);
    }
    std::_Exit(99);  // not reached
}

[[maybe_unused]] const bool sanitizerChild = [] {
    if (const char* kind = std::getenv("PRAVIX_CONSOLE_SANITIZER_CHILD")) {
        failUnderTheSanitizer(kind);
    }
    return false;
}();

class ConsoleSanitizerTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ConsoleSanitizerTest, LinesPrintedBeforeTheSanitizerEndsTheProgramAreWritten) {
    // Without abort_on_error the sanitizer ends with _exit: no exit flush, no signal.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ASAN_OPTIONS=", 0) != 0 && text.rfind("UBSAN_OPTIONS=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back("ASAN_OPTIONS=abort_on_error=0:detect_leaks=0");
    environment.push_back("UBSAN_OPTIONS=halt_on_error=1:abort_on_error=0");
    environment.push_back("PRAVIX_CONSOLE_SANITIZER_CHILD=" + GetParam());
    std::vector<char*> envp;
    for (auto& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};

    StdoutFile out;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);  // the report itself
        ::execve(program, argv, envp.data());
        std::_Exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 99) << "status " << status;
    EXPECT_EQ(out.written(), numberedLines(3000));
}

INSTANTIATE_TEST_SUITE_P(Reports, ConsoleSanitizerTest, ::testing::Values("address", "undefined"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
#endif

}  // namespace
