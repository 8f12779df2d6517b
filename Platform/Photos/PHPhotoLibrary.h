#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIImage.h"

namespace platform::photos {

// The app's access to the photo library, as the user has (or has not yet) decided it.
enum class PHAuthorizationStatus { notDetermined, restricted, denied, authorized, limited };

struct PhotosError {
    std::string localizedDescription;
};

// Where saved images end up. The desktop host installs one that writes files into a pictures
// folder; without one the library only records what it was asked to save.
class PhotoAssetStore {
public:
    virtual ~PhotoAssetStore() = default;
    // Empty on success.
    virtual std::optional<PhotosError> saveImage(const platform::uikit::UIImage& image) = 0;
};

// The photo library: authorization and saving an image as a new asset.
//
// Every answer (authorization, save completion) arrives later as a block on the main queue, never
// inside the call that asked, as the platform answers on a queue of its own. Headless, the user's
// part is scripted: what the user answers when asked for access, and how a save turns out.
// Main queue only.
class PHPhotoLibrary {
public:
    using AuthorizationHandler = std::function<void(PHAuthorizationStatus)>;
    using SaveCompletion = std::function<void(bool success, std::optional<PhotosError> error)>;

    // How the next saves turn out (scripted). `success` stores the image; the failures store nothing.
    enum class SaveOutcome { success, failureWithError, failureWithoutError };

    static PHPhotoLibrary& shared();

    PHAuthorizationStatus authorizationStatus() const { return status_; }
    // Asks the user when the status is not determined yet (the scripted answer becomes the status),
    // otherwise answers the current status without asking.
    void requestAuthorization(AuthorizationHandler handler);

    // Creates a new asset from the image. Refused with an error when access is neither authorized
    // nor limited.
    void saveImage(const platform::uikit::UIImage& image, SaveCompletion completion);

    // --- Host and test side ---

    void setStore(std::shared_ptr<PhotoAssetStore> store) { store_ = std::move(store); }
    // The status as if the user had decided earlier.
    void setAuthorizationStatus(PHAuthorizationStatus status) { status_ = status; }
    // What the user answers when asked (authorized unless scripted otherwise).
    void setAnswerWhenAsked(PHAuthorizationStatus answer) { answerWhenAsked_ = answer; }
    void setSaveOutcome(SaveOutcome outcome) { saveOutcome_ = outcome; }

    // Images saved successfully, oldest first.
    const std::vector<platform::uikit::UIImage>& savedImages() const { return savedImages_; }
    // How often the user was actually asked.
    std::size_t promptCount() const { return promptCount_; }
    std::size_t authorizationRequestCount() const { return authorizationRequestCount_; }

    // Back to a fresh library: not determined, the user grants when asked, saves succeed, nothing
    // recorded, no store. For tests.
    void reset();

private:
    PHPhotoLibrary() = default;

    PHAuthorizationStatus status_ = PHAuthorizationStatus::notDetermined;
    PHAuthorizationStatus answerWhenAsked_ = PHAuthorizationStatus::authorized;
    SaveOutcome saveOutcome_ = SaveOutcome::success;
    std::shared_ptr<PhotoAssetStore> store_;
    std::vector<platform::uikit::UIImage> savedImages_;
    std::size_t promptCount_ = 0;
    std::size_t authorizationRequestCount_ = 0;
};

}  // namespace platform::photos
