/*
 * Answers photo-library requests from scripted user choices. Authorization and save results are
 * worked out at once from the scripted fields; only their delivery is queued on the main queue. A
 * save needs authorized or limited status, and reset restores the defaults between tests.
 */
#include "Platform/Photos/PHPhotoLibrary.h"

#include "Platform/Dispatch/MainQueue.h"

namespace platform::photos {

using platform::dispatch::MainQueue;

PHPhotoLibrary& PHPhotoLibrary::shared() {
    static PHPhotoLibrary instance;
    return instance;
}

void PHPhotoLibrary::requestAuthorization(AuthorizationHandler handler) {
    // Every request is counted, but only one made while undetermined counts as a prompt and takes
    // the scripted answer.
    ++authorizationRequestCount_;
    if (status_ == PHAuthorizationStatus::notDetermined) {
        ++promptCount_;
        status_ = answerWhenAsked_;
    }
    // The status is captured now, so a later change does not alter what this handler receives.
    MainQueue::shared().async([handler = std::move(handler), status = status_] {
        if (handler) {
            handler(status);
        }
    });
}

void PHPhotoLibrary::saveImage(const platform::uikit::UIImage& image, SaveCompletion completion) {
    bool success = false;
    std::optional<PhotosError> error;
    if (status_ != PHAuthorizationStatus::authorized && status_ != PHAuthorizationStatus::limited) {
        error = PhotosError{"The operation couldn't be completed: access to the photo library is not granted."};
    } else {
        switch (saveOutcome_) {
        case SaveOutcome::success:
            // Without a store the save still succeeds and is only recorded; with one, the store's
            // error decides.
            error = store_ ? store_->saveImage(image) : std::nullopt;
            success = !error;
            break;
        case SaveOutcome::failureWithError:
            error = PhotosError{"The operation couldn't be completed: the photo library refused the new asset."};
            break;
        case SaveOutcome::failureWithoutError:
            break;
        }
    }
    if (success) {
        savedImages_.push_back(image);
    }
    MainQueue::shared().async([completion = std::move(completion), success, error = std::move(error)] {
        if (completion) {
            completion(success, error);
        }
    });
}

void PHPhotoLibrary::reset() {
    status_ = PHAuthorizationStatus::notDetermined;
    answerWhenAsked_ = PHAuthorizationStatus::authorized;
    saveOutcome_ = SaveOutcome::success;
    store_.reset();
    savedImages_.clear();
    promptCount_ = 0;
    authorizationRequestCount_ = 0;
}

}  // namespace platform::photos
