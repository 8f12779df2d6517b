#include "Platform/Foundation/Console.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
