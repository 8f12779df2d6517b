// The harness itself: a test whose app died, aborted or wrote a sanitizer's report fails, even when
// the line it waited for had come first. A small script stands in for the app: it prints its line,
// then ends (or reports) the way the case says.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/AppSession.h"

namespace pravix::e2e {
namespace {

// How the test watches the app after its line.
enum class Watch {
    stops,       // it stops the app at once
    seesItEnd,   // it sees the app end before the stop
    awaitsExit,  // it waits for the app to end by itself (as with `--screenshot`)
};

struct EndingCase {
    const char* name;
    const char* before;     // shell commands the stand-in runs before anything else
    const char* then;       // shell commands the stand-in runs once its line is out
    const char* report;     // what it writes to standard error just before the line (a report is
                            // complete before the process ends; the test stops it once the line is out)
    Watch watch;
    const char* failure;    // what the failure says; empty when the test passes
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const char* const keepsRunning = "exec sleep 600";

const EndingCase endingCases[] = {
    {"RunsUntilStopped", "", keepsRunning, "", Watch::stops, ""},
    {"ExitsWhenTheTestWaitsForIt", "", "exit 3", "", Watch::awaitsExit, ""},
    // Aborts on its way out once stopped, as an app with a fault in its exit path does.
    {"AbortsWhenStopped", "trap 'kill -s ABRT $$' TERM", "while :; do sleep 0.05; done", "", Watch::stops,
     "ended by signal 6"},
    {"AbortsBeforeTheStop", "", "kill -s ABRT $$", "", Watch::seesItEnd, "ended by signal 6"},
    {"CrashesWhileTheTestWaitsForItsExit", "", "kill -s SEGV $$", "", Watch::awaitsExit, "ended by signal 11"},
    {"EndsByItself", "", "exit 0", "", Watch::seesItEnd, "ended by itself during the test, with exit code 0"},
    {"ReportsAnAddressError", "", keepsRunning,
     "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010", Watch::stops,
     "sanitizer report: ==7==ERROR: AddressSanitizer: heap-use-after-free"},
    {"ReportsUndefinedBehaviour", "", keepsRunning, "Pravix/Shell/AppMain.cpp:12:5: runtime error: signed integer overflow",
     Watch::stops, "runtime error: signed integer overflow"},
    {"ReportsALeakAtItsExit", "", "exit 23", "==7==ERROR: LeakSanitizer: detected memory leaks", Watch::awaitsExit,
     "sanitizer report: ==7==ERROR: LeakSanitizer"},
    // Other lines on standard error (the libraries' warnings) are no failure.
    {"WritesWarnings", "", keepsRunning, "(pravix:7): Gtk-WARNING **: 12:00:00.000: a warning", Watch::stops, ""},
};

class AppEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(AppEndings, TheTestFailsWhenTheAppDidNotSurviveIt) {
    const EndingCase& c = GetParam();
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        AppSession session;
        const auto program = session.workDirectory() / "app.sh";
        std::ofstream(program) << "#!/bin/sh\n" << c.before << "\necho '" << c.report << "' >&2\necho 'the awaited line'\n" << c.then << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        session.replaceAppProgram(program);
        ASSERT_TRUE(session.launch("com.dovrel.tessaly")) << session.problem();
        ASSERT_TRUE(session.waitForLine("the awaited line")) << session.transcript();
        if (c.watch == Watch::awaitsExit) {
            session.waitForAppExit(patience);
        } else if (c.watch == Watch::seesItEnd) {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (session.appRunning() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(20ms);
            }
        }
        // The session ends here, as at the end of a test.
    }
    const std::string wanted = c.failure;
    if (wanted.empty()) {
        for (int i = 0; i < failures.size(); ++i) {
            ADD_FAILURE() << "unexpected failure: " << failures.GetTestPartResult(i).message();
        }
        return;
    }
    ASSERT_EQ(failures.size(), 1) << "the app's end went unnoticed";
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(wanted), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Harness, AppEndings, ::testing::ValuesIn(endingCases),
                         [](const ::testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pravix::e2e
