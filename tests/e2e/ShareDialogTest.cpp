// The share dialog in the real window: opened from the page's Share button, dismissed with the keyboard.
#include <chrono>
#include <thread>

#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

using ShareDialog = WindowTest;

TEST_F(ShareDialog, EscapeClosesItAndTheSheetCanBeOpenedAgain) {
    session.seedFirstRunAnswers("com.dovrel.tessaly");
    session.setPlan({{"anime-pixmo-prompt",
                      json::array({{{"set", {{"imageUrl", session.sampleImage(1)}}}}, {{"locate", {"share"}}}})}});
    open("com.dovrel.tessaly");
    const json share = expectLocated("share").detail["share"];

    // The dialog is a window of its own: a second pair of eyes looks at it.
    DesktopUser dialog;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
        ASSERT_NO_FATAL_FAILURE(clickLocated(share));
        ASSERT_TRUE(dialog.findWindow("Share")) << "no share dialog\n" << session.transcript();
        keep(dialog.picture(), round == 0 ? "dialog" : "dialog-again");
        dialog.key("Escape");
        // (waitForPicture looks only at pictures the window shows, so it cannot wait for none.)
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!dialog.picture().empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(dialog.picture().empty()) << "Escape left the share dialog open";
    }
}

}  // namespace
}  // namespace pravix::e2e
