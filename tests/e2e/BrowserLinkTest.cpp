// A short link from a preference page goes to the user's web browser; the window says what
// became of it, and a link that could not be opened never reads as opened.
#include <sys/stat.h>

#include <fstream>

#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

// The colour the stand-in page says a failure in (the platform's red).
constexpr Rgb failureRed{255, 59, 48};
const char* const link = "https://example.org/pravix-e2e";

struct BrowserCase {
    const char* name;
    bool browserStarts;  // the default handler for web links is a program that runs
};

void PrintTo(const BrowserCase& c, std::ostream* out) { *out << c.name; }

const BrowserCase browserCases[] = {
    {"AHandlerThatStartsOpensIt", true},
    {"AHandlerThatCannotStartIsAFailureShownAsSuch", false},
};

class BrowserLink : public WindowTest, public ::testing::WithParamInterface<BrowserCase> {
protected:
    // The app finds its default web handler in folders of the test's own: a small program that
    // notes the link it was given, or one whose program does not exist.
    void installBrowser(bool starts) {
        const auto data = session.workDirectory() / "xdg-data";
        const auto config = session.workDirectory() / "xdg-config";
        std::filesystem::create_directories(data / "applications");
        std::filesystem::create_directories(config);
        const auto program = session.workDirectory() / (starts ? "browser" : "no-such-browser");
        if (starts) {
            std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << openedFile().string() << "'\n";
            ::chmod(program.c_str(), 0755);
        }
        std::ofstream(data / "applications" / "pravix-e2e-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=E2E browser\nExec=" << program.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        std::ofstream(config / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=pravix-e2e-browser.desktop\n"
            << "x-scheme-handler/https=pravix-e2e-browser.desktop\n";
        session.setAppEnvironment("XDG_DATA_HOME", data.string());
        session.setAppEnvironment("XDG_CONFIG_HOME", config.string());
    }
    std::filesystem::path openedFile() const { return session.workDirectory() / "opened.txt"; }

    // The browser view's bar shows its "Done" (in the platform's blue) at the top left.
    static bool doneShown(const WindowPicture& picture) {
        int blue = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (near(picture.at(x, y), Rgb{0, 122, 255}, 40)) ++blue;
            }
        }
        return blue > 20;
    }

    // Pixels of the stand-in page's message (below its bar) in the failure colour.
    static int failurePixels(const WindowPicture& picture) {
        int hits = 0;
        for (int y = 60; y < std::min(picture.height(), 400); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (near(picture.at(x, y), failureRed, 30)) ++hits;
            }
        }
        return hits;
    }
};

TEST_P(BrowserLink, TheWindowSaysWhetherTheLinkOpened) {
    const BrowserCase& want = GetParam();
    installBrowser(want.browserStarts);
    session.seedFirstRunAnswers("com.dovrel.tessaly", /*onboardingToo=*/false);
    // The link field and its button lie below the window's fold: the page presses it itself.
    session.setPlan({{"onboarding", json::array({{{"set", {{"linkUrl", link}}}}, {{"click", "openLink"}}})}});
    open("com.dovrel.tessaly");

    if (want.browserStarts) {
        // Opened: the handler got the link, and the page says so, in no failure colour.
        user.waitForPicture([&](const WindowPicture&) { return std::filesystem::exists(openedFile()); });
        std::ifstream in(openedFile());
        std::string line;
        ASSERT_TRUE(std::getline(in, line)) << "the browser was never started\n" << session.transcript();
        EXPECT_EQ(line, link);
        // The browser view shows (its "Done" in the bar), with nothing in the failure colour.
        const WindowPicture settled =
            user.waitForPicture([](const WindowPicture& p) { return doneShown(p) && failurePixels(p) == 0; });
        EXPECT_TRUE(doneShown(settled)) << "no browser view\n" << session.transcript();
        keep(settled, "opened");
        EXPECT_EQ(failurePixels(settled), 0) << session.errorOutput();
        EXPECT_EQ(session.errorOutput().find("could not open"), std::string::npos) << session.errorOutput();
    } else {
        const WindowPicture shown =
            user.waitForPicture([](const WindowPicture& p) { return doneShown(p) && failurePixels(p) > 40; });
        keep(shown, "failed");
        EXPECT_GT(failurePixels(shown), 40) << "the window does not say that the link could not be opened\n"
                                            << session.transcript();
        EXPECT_NE(session.errorOutput().find("could not open " + std::string(link)), std::string::npos)
            << session.errorOutput();
        EXPECT_FALSE(std::filesystem::exists(openedFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(Handlers, BrowserLink, ::testing::ValuesIn(browserCases),
                         [](const ::testing::TestParamInfo<BrowserCase>& param) { return param.param.name; });

}  // namespace
}  // namespace pravix::e2e
