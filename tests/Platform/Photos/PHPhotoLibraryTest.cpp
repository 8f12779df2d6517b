/*
 * Tests the shared photo library's scripted behaviour: what authorization requests answer, whether
 * saving an image succeeds, and how an installed asset store takes part. The library is a
 * singleton that answers through the main queue, run here on a virtual clock. Each scenario resets
 * both, sets its scripted inputs (status, answer when asked, save outcome or store), makes its
 * request, and drains the queue before checking what the callback received.
 */
#include "Platform/Photos/PHPhotoLibrary.h"

#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

namespace platform::photos {
namespace {

using platform::dispatch::ClockMode;
using platform::dispatch::MainQueue;
using platform::uikit::UIImage;
using Status = PHAuthorizationStatus;

// Bytes handed to UIImage::fromData. image() dereferences the result, so these bytes must parse as
// an image.
const UIImage::Data onePixelPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
    0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class PHPhotoLibraryTest : public ::testing::Test {
protected:
    // Puts the queue on a virtual clock and clears the singleton's scripted state, so no scenario
    // sees another's leftovers.
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        library().reset();
    }
    // Resets again so tests elsewhere find the shared library in its reset state.
    void TearDown() override { library().reset(); }
    static PHPhotoLibrary& library() { return PHPhotoLibrary::shared(); }
    static UIImage image() { return *UIImage::fromData(onePixelPNG); }
};

// One row: the status before asking, the scripted answer to a prompt, the status expected
// afterwards, and how many prompts appear.
struct AuthorizationCase {
    Status before;
    Status answerWhenAsked;
    Status expected;
    std::size_t prompts;
};

TEST_F(PHPhotoLibraryTest, AsksOnlyWhileUndeterminedAndAnswersLater) {
    // A prompt happens only from notDetermined, and the scripted answer then becomes the status,
    // even when that answer is notDetermined again. A settled status stays as it was, with no
    // prompt.
    const AuthorizationCase cases[] = {
        {Status::notDetermined, Status::authorized, Status::authorized, 1},
        {Status::notDetermined, Status::denied, Status::denied, 1},
        {Status::notDetermined, Status::limited, Status::limited, 1},
        {Status::notDetermined, Status::notDetermined, Status::notDetermined, 1},
        {Status::denied, Status::authorized, Status::denied, 0},
        {Status::restricted, Status::authorized, Status::restricted, 0},
        {Status::authorized, Status::denied, Status::authorized, 0},
    };
    for (const auto& c : cases) {
        // SetUp runs again for each row, since all rows share one test.
        SetUp();
        library().setAuthorizationStatus(c.before);
        library().setAnswerWhenAsked(c.answerWhenAsked);
        std::optional<Status> answered;
        library().requestAuthorization([&](Status status) { answered = status; });
        // The answer comes through the queue, never inside requestAuthorization.
        EXPECT_FALSE(answered) << "answered inside the call";
        MainQueue::shared().drain();
        EXPECT_EQ(answered, c.expected);
        EXPECT_EQ(library().authorizationStatus(), c.expected);
        EXPECT_EQ(library().promptCount(), c.prompts);
    }
}

struct SaveCase {
    Status status;
    PHPhotoLibrary::SaveOutcome outcome;
    bool success;
    bool hasError;
};

TEST_F(PHPhotoLibraryTest, SavesOnlyWithAccessAndReportsTheScriptedOutcome) {
    using Outcome = PHPhotoLibrary::SaveOutcome;
    // Saving needs authorized or limited access. Without it, the save fails with an error whatever
    // outcome is scripted, and failureWithoutError reports failure with no error.
    const SaveCase cases[] = {
        {Status::authorized, Outcome::success, true, false},
        {Status::limited, Outcome::success, true, false},
        {Status::authorized, Outcome::failureWithError, false, true},
        {Status::authorized, Outcome::failureWithoutError, false, false},
        {Status::denied, Outcome::success, false, true},
        {Status::notDetermined, Outcome::success, false, true},
    };
    for (const auto& c : cases) {
        SetUp();
        library().setAuthorizationStatus(c.status);
        library().setSaveOutcome(c.outcome);
        std::optional<std::pair<bool, bool>> reported;
        library().saveImage(image(), [&](bool success, std::optional<PhotosError> error) {
            reported = std::make_pair(success, error.has_value());
        });
        EXPECT_FALSE(reported);
        MainQueue::shared().drain();
        ASSERT_TRUE(reported);
        EXPECT_EQ(reported->first, c.success);
        EXPECT_EQ(reported->second, c.hasError);
        // Only successful saves are recorded.
        EXPECT_EQ(library().savedImages().size(), c.success ? 1u : 0u);
    }
}

TEST_F(PHPhotoLibraryTest, AnInstalledStoreReceivesTheImageAndCanRefuseIt) {
    // A store that counts the images it accepts and returns refusal, when set, as the save error.
    struct Store : PhotoAssetStore {
        std::optional<PhotosError> refusal;
        int saved = 0;
        std::optional<PhotosError> saveImage(const UIImage&) override {
            if (!refusal) {
                ++saved;
            }
            return refusal;
        }
    };
    auto store = std::make_shared<Store>();
    library().setStore(store);
    library().setAuthorizationStatus(Status::authorized);
    bool ok = false;
    library().saveImage(image(), [&](bool success, std::optional<PhotosError>) { ok = success; });
    MainQueue::shared().drain();
    EXPECT_TRUE(ok);
    EXPECT_EQ(store->saved, 1);

    store->refusal = PhotosError{"disk full"};
    std::optional<PhotosError> error;
    library().saveImage(image(), [&](bool success, std::optional<PhotosError> e) {
        ok = success;
        error = e;
    });
    MainQueue::shared().drain();
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "disk full");
    // The refused save adds nothing, so the count stays at the one earlier success.
    EXPECT_EQ(library().savedImages().size(), 1u);
}

}  // namespace
}  // namespace platform::photos
