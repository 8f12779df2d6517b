/*
 * Exercises the screen's image download paths against a loopback test server, then checks what the
 * photo library, the alerts and the share sheet end up with. SetUp routes two images, a 404 that
 * still carries image bytes and an HTML page, and shows a fresh screen; several tests show a new
 * one per case. Downloads finish asynchronously, so waitFor runs the main queue until a condition
 * such as the permission request holds, then drains the work queued after it. The photo library
 * stub supplies the authorization status, the answer given when asked and the save outcome, and
 * records the images saved.
 */
#include "Pravix/WebScreens/SharedFeaturesVC.h"

#include <gtest/gtest.h>

#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Pravix/Shell/AppFacts.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"
#include "tests/support/ShortDeadlines.h"

namespace pravix {
namespace {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using platform::net::TestResponse;
using platform::photos::PHAuthorizationStatus;
using platform::photos::PHPhotoLibrary;
using Outcome = PHPhotoLibrary::SaveOutcome;

// The bytes served by the a, b and missing routes; the missing route sends them with status 404.
const platform::net::Bytes onePixelPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
    0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Downloads from a loopback server, then saving or sharing on a visible screen.
class SharedFeaturesVCTest : public test::WebScreenFixture {
protected:
    void SetUp() override {
        WebScreenFixture::SetUp();
        server.route("/a.png", TestResponse::bytes(200, onePixelPNG, "image/png"));
        server.route("/b.png", TestResponse::bytes(200, onePixelPNG, "image/png"));
        server.route("/missing.png", TestResponse::bytes(404, onePixelPNG, "image/png"));
        // An HTML page answered with status 200, for a download that succeeds but cannot be turned
        // into an image.
        server.route("/page.html", TestResponse::text(200, "<html>not an image</html>", "text/html"));
        screen = shownScreen<SharedFeaturesVC>(appPage());
    }

    // Runs the loop until `condition` holds (network answers need it), then the queued work.
    static void waitFor(const std::function<bool()>& condition) {
        // runUntil reports whether the condition held before giving up, so a download that never
        // reaches it fails here rather than hanging the test.
        EXPECT_TRUE(MainQueue::shared().runUntil(condition, 10));
        MainQueue::shared().drain();
    }
    static PHPhotoLibrary& library() { return PHPhotoLibrary::shared(); }
    // True once the library has had at least one authorization request, the point at which a
    // download has reached the save flow.
    static bool permissionAsked() { return library().authorizationRequestCount() > 0; }

    // Null both when nothing is presented and when the presented screen is not an alert, as when a
    // share sheet is up.
    std::shared_ptr<uikit::UIAlertController> alert() const {
        return std::dynamic_pointer_cast<uikit::UIAlertController>(screen->presentedViewController());
    }
    std::shared_ptr<uikit::UIActivityViewController> sheet() const {
        return std::dynamic_pointer_cast<uikit::UIActivityViewController>(screen->presentedViewController());
    }
    // Collects action titles in order, so button order is part of what tests compare.
    static std::vector<std::string> actionTitles(const uikit::UIAlertController& alert) {
        std::vector<std::string> titles;
        for (const auto& action : alert.actions()) {
            titles.push_back(action.title);
        }
        return titles;
    }

    platform::net::TestServer server;
    std::shared_ptr<SharedFeaturesVC> screen;
};

TEST_F(SharedFeaturesVCTest, SavingFollowsThePhotoLibrarysAnswer) {
    struct Case {
        PHAuthorizationStatus status;
        PHAuthorizationStatus answerWhenAsked;
        Outcome outcome;
        std::size_t saved;
        std::optional<std::string> title;  // none: no alert
        std::string message;
    };
    const std::string denied = "Please enable access to your photo library in Settings to allow saving images.";
    const std::string notGranted = "Photos access was not granted. Unable to save image.";
    // Saving happens only in the two rows that end authorized: notDetermined asked into
    // authorized, and an already authorized status, which saves whatever answer is set for asking.
    // Denied, restricted and notDetermined asked into denied give the settings notice; limited and
    // an unchanged notDetermined give the not-granted error. A failed save with an error shows an
    // error alert, and a failure without one shows none.
    const std::vector<Case> cases = {
        {PHAuthorizationStatus::notDetermined, PHAuthorizationStatus::authorized, Outcome::success, 1, "Success",
         "Image saved successfully to Photos"},
        {PHAuthorizationStatus::authorized, PHAuthorizationStatus::denied, Outcome::success, 1, "Success",
         "Image saved successfully to Photos"},
        {PHAuthorizationStatus::denied, PHAuthorizationStatus::authorized, Outcome::success, 0,
         "Photo Library Access Denied", denied},
        {PHAuthorizationStatus::restricted, PHAuthorizationStatus::authorized, Outcome::success, 0,
         "Photo Library Access Denied", denied},
        {PHAuthorizationStatus::notDetermined, PHAuthorizationStatus::denied, Outcome::success, 0,
         "Photo Library Access Denied", denied},
        {PHAuthorizationStatus::limited, PHAuthorizationStatus::authorized, Outcome::success, 0, "Error", notGranted},
        {PHAuthorizationStatus::notDetermined, PHAuthorizationStatus::notDetermined, Outcome::success, 0, "Error",
         notGranted},
        {PHAuthorizationStatus::authorized, PHAuthorizationStatus::authorized, Outcome::failureWithError, 0, "Error",
         "Failed to save image to Photos"},
        {PHAuthorizationStatus::authorized, PHAuthorizationStatus::authorized, Outcome::failureWithoutError, 0,
         std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new screen per case keeps an alert from the previous case from blocking this case's
        // presentation.
        screen = shownScreen<SharedFeaturesVC>(appPage());
        // Reset comes before the setters so counts and saved images from the last case are gone
        // while this case's settings stay.
        library().reset();
        library().setAuthorizationStatus(c.status);
        library().setAnswerWhenAsked(c.answerWhenAsked);
        library().setSaveOutcome(c.outcome);
        platform::audiotoolbox::SystemSounds::shared().clear();
        console->clear();
        screen->downloadImage(server.url("/a.png"), false);
        waitFor(permissionAsked);
        EXPECT_EQ(library().savedImages().size(), c.saved);
        // One system sound per saved image: the sound and the success log line go only with a
        // successful save.
        EXPECT_EQ(sounds().size(), c.saved);
        EXPECT_EQ(printed("Image saved successfully to Photos"), c.saved == 1);
        auto shown = alert();
        // A row with no title expects no alert at all, so the alert's presence must match the
        // title's.
        ASSERT_EQ(shown != nullptr, c.title.has_value());
        if (shown) {
            EXPECT_EQ(shown->title(), c.title);
            EXPECT_EQ(shown->message(), c.message);
        }
    }
}

TEST_F(SharedFeaturesVCTest, TheDeniedNoticeLeadsToTheAppsSettings) {
    library().setAuthorizationStatus(PHAuthorizationStatus::denied);
    screen->downloadImage(server.url("/a.png"), false);
    waitFor(permissionAsked);
    auto shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(actionTitles(*shown), (std::vector<std::string>{"Cancel", "Settings"}));
    EXPECT_EQ(shown->actions()[0].style, uikit::UIAlertActionStyle::Cancel);
    EXPECT_EQ(shown->actions()[1].style, uikit::UIAlertActionStyle::Default);
    // Index 1 is Settings; tapping it opens the app's settings URL as the only opened URL.
    ASSERT_TRUE(shown->tapAction(1));
    drain();
    EXPECT_EQ(uikit::UIApplication::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
}

TEST_F(SharedFeaturesVCTest, OnlyHttpAndHttpsURLsAreFetched) {
    struct Case {
        std::string url;
        bool share;
        std::string title;
        std::string messageStart;
    };
    // Empty text, a non-URL and the file, ftp and data schemes are refused as Invalid URL; the
    // HTML page downloads but gives no image; port 1 on loopback fails to connect, giving a
    // Download Error with the reason after its prefix.
    const std::vector<Case> cases = {
        {"", false, "Invalid URL", "The provided URL is not valid."},
        {"not a url", true, "Invalid URL", "The provided URL is not valid."},
        {"file:///etc/hosts", false, "Invalid URL", "The provided URL is not valid."},
        {"ftp://127.0.0.1/a.png", false, "Invalid URL", "The provided URL is not valid."},
        {"data:image/png;base64,iVBORw0KGgo=", true, "Invalid URL", "The provided URL is not valid."},
        {server.url("/page.html"), false, "Error", "Could not create image from downloaded data."},
        {server.url("/page.html"), true, "Error", "Could not create image from downloaded data."},
        {"http://127.0.0.1:1/a.png", false, "Download Error", "Failed to download the image: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        screen = shownScreen<SharedFeaturesVC>(appPage());
        // Clears the server's request log so the zero-request check below sees only this case.
        server.clearRequests();
        screen->downloadImage(c.url, c.share);
        // Any presented screen marks the end of the flow here, since every row ends in an alert.
        waitFor([this] { return screen->presentedViewController() != nullptr; });
        auto shown = alert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), c.title);
        const std::string message = shown->message().value_or("");
        // rfind at position 0 returning 0 is a prefix check, needed because the connection reason
        // varies.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
        if (c.title == "Download Error") {
            EXPECT_GT(message.size(), c.messageStart.size()) << "the reason follows the prefix";
        }
        EXPECT_EQ(actionTitles(*shown), std::vector<std::string>{"OK"});
        if (c.title == "Invalid URL") {
            // Refused URLs must fail before any request reaches the server.
            EXPECT_EQ(server.requestCount(), 0u);
        }
    }
    EXPECT_TRUE(library().savedImages().empty());
}

TEST_F(SharedFeaturesVCTest, AnImageOverTheLimitIsADownloadErrorNamingIt) {
    // A body that never ends: only a limit enforced while it streams in answers at all.
    server.endlessRoute("/endless.png", TestResponse::text(200, "", "image/png"),
                        std::vector<std::uint8_t>(256 * 1024, 0x89));
    // With access authorized, the size limit is the only thing that can end this download.
    library().setAuthorizationStatus(PHAuthorizationStatus::authorized);
    screen->downloadImage(server.url("/endless.png"), false);
    waitFor([this] { return screen->presentedViewController() != nullptr; });
    auto shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "Download Error");
    // The limit and its value are named in the message, after the same prefix a failed connection
    // uses.
    EXPECT_EQ(shown->message(), "Failed to download the image: The answer is larger than the limit of 32 MiB.");
    EXPECT_TRUE(library().savedImages().empty());
}

// An image that drips in a byte at a time never ends by itself: at the deadline it is a download
// error, for a single image and for one of a list alike.
TEST_F(SharedFeaturesVCTest, AnImageThatNeverEndsIsADownloadErrorAtItsDeadline) {
    // Kept alive across both passes of the loop, while the route sends one byte every 20
    // milliseconds.
    test::ShortDeadlines deadlines;
    server.drippingRoute("/drip.png", TestResponse::text(200, "", "image/png"), {0x89}, std::chrono::milliseconds(20));
    library().setAuthorizationStatus(PHAuthorizationStatus::authorized);
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "list" : "single");
        if (list) {
            screen->downloadImages({server.url("/drip.png")}, true);
        } else {
            screen->downloadImage(server.url("/drip.png"), true);
        }
        waitFor([this] { return screen->presentedViewController() != nullptr; });
        auto shown = alert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), "Download Error");
        // The list form words the failure as "an image" and the single form as "the image"; the
        // timeout reason is the same.
        EXPECT_EQ(shown->message(), list ? "Failed to download an image: The request timed out."
                                         : "Failed to download the image: The request timed out.");
        // Dismissing the alert lets the next pass wait for a new presentation instead of seeing
        // this one.
        screen->dismissViewController(false);
        MainQueue::shared().drain();
    }
    EXPECT_TRUE(library().savedImages().empty());
}

TEST_F(SharedFeaturesVCTest, AnyAnswerBodyCountsWhateverItsStatus) {
    library().setAuthorizationStatus(PHAuthorizationStatus::authorized);
    screen->downloadImage(server.url("/missing.png"), false);
    waitFor(permissionAsked);
    // A 404 body that decodes as an image is still saved: the status code does not stop the save.
    EXPECT_EQ(library().savedImages().size(), 1u);
}

TEST_F(SharedFeaturesVCTest, ASharedImageGoesWithTheGreetingAndTheStoreLink) {
    screen->downloadImage(server.url("/a.png"), true);
    waitFor([this] { return screen->presentedViewController() != nullptr; });
    auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->activityItems().size(), 2u);
    const auto& text = std::get<std::string>(shown->activityItems()[0]);
    // 26 bytes: 21 for the words, 3 for the sparkle character in UTF-8, then a space and a
    // newline.
    const std::string greeting = "Crafted just for you!\u2728 \n";
    EXPECT_EQ(greeting.size(), 26u);
    // The text is the greeting, then the store link built from appStoreIdentifier, with the image
    // as the second item.
    EXPECT_EQ(text, greeting + "https://apps.apple.com/app/id" + appStoreIdentifier());
    EXPECT_EQ(std::get<uikit::UIImage>(shown->activityItems()[1]).pixelWidth(), 1);
    EXPECT_TRUE(shown->lastTransitionAnimated());
    // On a phone the sheet has no popover controller to place.
    EXPECT_EQ(shown->popoverPresentationController(), nullptr) << "a phone shows no popover";
}

TEST_F(SharedFeaturesVCTest, OnAPadTheSheetPointsAtTheMiddleAboveTheBottomWithoutArrow) {
    platform::foundation::Device::current().setUserInterfaceIdiom(platform::foundation::UserInterfaceIdiom::Pad);
    screen->view()->setFrame(uikit::CGRect(0, 0, 800, 1000));
    screen->downloadImage(server.url("/a.png"), true);
    waitFor([this] { return screen->presentedViewController() != nullptr; });
    auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    auto* popover = shown->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView.lock(), screen->view());
    // For an 800 by 1000 view the anchor is the horizontal middle, 800 / 2 = 400, and 80 points
    // above the bottom, 1000 - 80 = 920, with zero size.
    EXPECT_EQ(popover->sourceRect, uikit::CGRect(400, 920, 0, 0));
    EXPECT_FALSE(popover->permitsArrow);
}

TEST_F(SharedFeaturesVCTest, AListIsDownloadedSideBySideEachWithItsOwnSaveFlow) {
    library().setAuthorizationStatus(PHAuthorizationStatus::authorized);
    // The invalid URL comes first, so its notice appears before either valid download finishes.
    screen->downloadImages({"file:///etc/hosts", server.url("/a.png"), server.url("/b.png")}, false);
    // The bad URL's notice shows at once; the others download anyway.
    auto shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "Invalid URL");
    EXPECT_EQ(shown->message(), "One of the provided URLs is not valid.");
    // Waits for both saves; each valid URL is fetched and runs its own permission request.
    waitFor([] { return PHPhotoLibrary::shared().savedImages().size() == 2; });
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(library().authorizationRequestCount(), 2u);
    // The presenter was busy with the first notice, so the success alerts were refused.
    EXPECT_EQ(alert(), shown);

    server.clearRequests();
    screen = shownScreen<SharedFeaturesVC>(appPage());
    // An empty list presents nothing and makes no request.
    screen->downloadImages({}, true);
    drain();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SharedFeaturesVCTest, ListItemsAreSharedWithTheEmptyTextAndFailuresSayAnImage) {
    screen->downloadImages({server.url("/a.png")}, true);
    waitFor([this] { return screen->presentedViewController() != nullptr; });
    auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->activityItems().size(), 2u);
    // Items from a list are shared with an empty text instead of the greeting and store link.
    EXPECT_EQ(std::get<std::string>(shown->activityItems()[0]), "");

    screen = shownScreen<SharedFeaturesVC>(appPage());
    // A list of one unreachable URL still fails with the list wording, "an image".
    screen->downloadImages({"http://127.0.0.1:1/a.png"}, false);
    waitFor([this] { return screen->presentedViewController() != nullptr; });
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Download Error");
    EXPECT_EQ(alert()->message().value_or("").rfind("Failed to download an image: ", 0), 0u);
}

TEST_F(SharedFeaturesVCTest, ADownloadKeepsItsScreenButThePermissionAnswerDoesNot) {
    library().setAuthorizationStatus(PHAuthorizationStatus::authorized);
    // A screen never shown and held only here, so dropping this pointer leaves the download as the
    // only owner.
    auto loose = std::make_shared<SharedFeaturesVC>();
    std::weak_ptr<SharedFeaturesVC> weakLoose = loose;
    loose->downloadImage(server.url("/a.png"), false);
    loose.reset();
    EXPECT_FALSE(weakLoose.expired()) << "the download holds its screen";
    // Runs the download until it asks for permission; the weak expiry checked next depends on that
    // point being reached.
    EXPECT_TRUE(MainQueue::shared().runUntil(permissionAsked, 10));
    // The permission answer is queued now and holds the screen weakly: with the screen gone,
    // a granted permission saves nothing.
    EXPECT_TRUE(weakLoose.expired());
    drain();
    // The queued permission answer found no screen, so nothing is saved even with access
    // authorized.
    EXPECT_TRUE(library().savedImages().empty());
}

TEST_F(SharedFeaturesVCTest, TheNotGrantedNoticeOfAScreenThatHasGoneGoesToTheHomeScreen) {
    library().setAuthorizationStatus(PHAuthorizationStatus::limited);
    struct Case {
        bool homeExists;
    };
    for (const auto& c : std::vector<Case>{{true}, {false}}) {
        library().reset();
        // reset clears the status too, so limited must be set again after it in every case.
        library().setAuthorizationStatus(PHAuthorizationStatus::limited);
        console->clear();
        std::shared_ptr<HomeWVC> home;
        if (c.homeExists) {
            home = shownScreen<HomeWVC>(appPage());
            // The home screen is found through currentHomeWVC; resetting it covers the case with
            // no home screen.
            currentHomeWVC = home;
        } else {
            currentHomeWVC.reset();
        }
        auto loose = std::make_shared<SharedFeaturesVC>();
        loose->downloadImage(server.url("/a.png"), false);
        loose.reset();
        waitFor(permissionAsked);
        if (c.homeExists) {
            auto shown = std::dynamic_pointer_cast<uikit::UIAlertController>(home->presentedViewController());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->message(), "Photos access was not granted. Unable to save image.");
        } else {
            // With neither the screen nor a home screen left, the notice is only printed.
            EXPECT_TRUE(printed("Photos access was not granted. Unable to save image."));
        }
    }
}

}  // namespace
}  // namespace pravix
