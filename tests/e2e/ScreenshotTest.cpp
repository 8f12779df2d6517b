// `--screenshot`: the picture is written once the loaded page shows, and a window that shows
// nothing (one colour all over) is no picture: the app says so and exits with a failure.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

class Screenshot : public E2eTest {
protected:
    // A variant without ads: its home page fills the window, with nothing drawn around it.
    static constexpr const char* variant = "com.dovrel.glasfen";

    std::filesystem::path picture() const { return session.workDirectory() / "picture.png"; }

    std::optional<int> run() {
        // The exit code is what counts here; what the system libraries leave allocated at exit
        // would turn it into an abort in the sanitizer build.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        session.seedFirstRunAnswers(variant);
        if (!session.launch(variant, {"--screenshot", picture().string()})) {
            ADD_FAILURE() << session.problem();
            return std::nullopt;
        }
        return session.waitForAppExit(patience);
    }
};

TEST_F(Screenshot, APageThatShowsIsWrittenAsAPicture) {
    const auto status = run();
    ASSERT_TRUE(status) << "the app did not end by itself\n" << session.transcript();
    EXPECT_EQ(*status, 0) << session.transcript();
    std::ifstream file(picture(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Screenshot, AWindowOfOneColourIsNoPicture) {
    session.writeResource("Pages/anime-pixmo-prompt.html",
                          "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\"></body></html>");
    const auto status = run();
    ASSERT_TRUE(status) << "the app did not end by itself\n" << session.transcript();
    EXPECT_NE(*status, 0) << session.transcript();
    EXPECT_FALSE(std::filesystem::exists(picture()));
    EXPECT_NE(session.errorOutput().find("no screenshot: the window is blank"), std::string::npos)
        << session.errorOutput();
}

}  // namespace
}  // namespace pravix::e2e
