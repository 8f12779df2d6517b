/*
 * Downloads images that a web page names and either shares them through the share sheet or saves
 * them to the photo library. A URL is first checked by isDownloadableURL. startDownload then
 * fetches it and returns to the main queue to pick an outcome: the error alert, presentShareSheet,
 * or saveDownloadedImage. saveDownloadedImage asks for photo access before calling
 * saveImageToPhotos. Plain alerts are presented at once through presentPlainAlert, while showAlert
 * queues them.
 */
#include "Pravix/WebScreens/SharedFeaturesVC.h"

#include <algorithm>
#include <cctype>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/HTTPClient.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/WebScreens/ShowAlert.h"
#include "Pravix/WebScreens/HomeWVC.h"

namespace pravix {

namespace uikit = platform::uikit;
using platform::dispatch::MainQueue;
using platform::foundation::Console;
using platform::photos::PHAuthorizationStatus;
using platform::photos::PHPhotoLibrary;

namespace {

constexpr platform::audiotoolbox::SystemSoundID feedbackSound = 1520;

// A URL that may be downloaded: it parses, and its scheme is http or https.
bool isDownloadableURL(const std::string& text) {
    // An unparsable string such as an empty one stops here, before any scheme is looked at.
    auto url = platform::foundation::URL::fromString(text);
    if (!url) {
        return false;
    }
    // A URL with no scheme becomes "", which matches neither allowed scheme, so it is rejected.
    std::string scheme = url->scheme().value_or("");
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::string SharedFeaturesVC::shareText() {
    return "Crafted just for you!\u2728 \nhttps://" + appConfig().appStoreHost + "/app/id" + appStoreIdentifier();
}

bool SharedFeaturesVC::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    // This screen takes the "webView" outlet for itself. A view that is not a WKWebView leaves the
    // pointer empty but still counts as handled, so the base class never sees it.
    if (name == "webView") {
        webView = std::dynamic_pointer_cast<platform::webkit::WKWebView>(view);
        return true;
    }
    return UIViewController::setOutlet(name, view);
}

void SharedFeaturesVC::downloadImage(const std::string& urlText, bool share) {
    // A rejected URL shows an alert and starts no request.
    if (!isDownloadableURL(urlText)) {
        presentPlainAlert("Invalid URL", "The provided URL is not valid.");
        return;
    }
    startDownload(urlText, share, shareText(), "Failed to download the image: ");
}

// Each URL is checked and started on its own, so one invalid entry shows an alert while the others
// still download. Results arrive in whatever order the downloads finish.
void SharedFeaturesVC::downloadImages(const std::vector<std::string>& urlTexts, bool share) {
    for (const auto& urlText : urlTexts) {
        if (!isDownloadableURL(urlText)) {
            presentPlainAlert("Invalid URL", "One of the provided URLs is not valid.");
            continue;
        }
        // A list item is shared with empty text. Only the single-image path adds shareText().
        startDownload(urlText, share, "", "Failed to download an image: ");
    }
}

void SharedFeaturesVC::startDownload(const std::string& urlText, bool share, const std::string& shareWith,
                                     const std::string& errorPrefix) {
    // The answer keeps the screen until it arrives, so a closed screen still finishes its download.
    auto self = sharedAs<SharedFeaturesVC>();
    // The size cap and deadline go with the request, and going over either comes back as an error
    // result.
    platform::net::HTTPClient::shared().downloadData(
        urlText, [self, share, shareWith, errorPrefix](platform::net::HTTPResult<platform::net::Bytes> result) {
            // The UI work is moved onto the main queue, because this screen and its alerts are
            // used only there.
            MainQueue::shared().async([self, share, shareWith, errorPrefix, result = std::move(result)] {
                if (!result) {
                    self->showDownloadError(result.error().description, errorPrefix);
                } else if (share) {
                    self->presentShareSheet(result.value(), shareWith);
                } else {
                    self->saveDownloadedImage(result.value());
                }
            });
        },
        maxImageBytes, downloadDeadline);
}

void SharedFeaturesVC::saveDownloadedImage(const std::vector<std::uint8_t>& data) {
    // The data is decoded before access is asked for, so bad data never brings up the photo-access
    // prompt.
    auto image = uikit::UIImage::fromData(data);
    if (!image) {
        showAlert(sharedAs<SharedFeaturesVC>(), "Could not create image from downloaded data.", AlertType::error);
        return;
    }
    // The answer does not keep the screen: a screen that has gone saves nothing.
    std::weak_ptr<SharedFeaturesVC> weakSelf = sharedAs<SharedFeaturesVC>();
    PHPhotoLibrary::shared().requestAuthorization([weakSelf, image = *image](PHAuthorizationStatus status) {
        MainQueue::shared().async([weakSelf, image, status] {
            auto self = weakSelf.lock();
            // Only authorized saves. Limited access is treated like undetermined access and counts
            // as not granted.
            switch (status) {
            case PHAuthorizationStatus::restricted:
            case PHAuthorizationStatus::denied:
                if (self) {
                    self->showPhotoAccessDeniedAlert();
                }
                break;
            case PHAuthorizationStatus::authorized:
                if (self) {
                    self->saveImageToPhotos(image);
                }
                break;
            case PHAuthorizationStatus::notDetermined:
            case PHAuthorizationStatus::limited: {
                // Once the screen has gone, the notice falls back to the current home screen, and
                // then to the console if there is none.
                std::shared_ptr<uikit::UIViewController> owner = self;
                if (!owner) {
                    owner = currentHomeWVC;
                }
                if (owner) {
                    showAlert(owner, "Photos access was not granted. Unable to save image.", AlertType::error);
                } else {
                    Console::print("Photos access was not granted. Unable to save image.");
                }
                break;
            }
            }
        });
    });
}

void SharedFeaturesVC::saveImageToPhotos(const uikit::UIImage& image) {
    // Unlike the access request, the save answer holds the screen strongly, so its alert can still
    // be shown after the screen has closed.
    auto self = sharedAs<SharedFeaturesVC>();
    PHPhotoLibrary::shared().saveImage(
        image, [self](bool success, std::optional<platform::photos::PhotosError> error) {
            MainQueue::shared().async([self, success, error] {
                // A failure that comes without an error object shows nothing.
                if (success) {
                    Console::print("Image saved successfully to Photos");
                    // The feedback sound plays before the alert is queued. Because showAlert
                    // presents on a later main-queue turn, the sound comes first.
                    platform::audiotoolbox::audioServicesPlaySystemSound(feedbackSound);
                    showAlert(self, "Image saved successfully to Photos", AlertType::success);
                } else if (error) {
                    showAlert(self, "Failed to save image to Photos", AlertType::error);
                }
            });
        });
}

void SharedFeaturesVC::showPhotoAccessDeniedAlert() {
    auto alert = uikit::UIAlertController::create(
        "Photo Library Access Denied", "Please enable access to your photo library in Settings to allow saving images.");
    alert->addAction({"Cancel", uikit::UIAlertActionStyle::Cancel, nullptr});
    // The settings URL must both parse and be openable before it is opened. Otherwise the button
    // just closes the alert.
    alert->addAction({"Settings", uikit::UIAlertActionStyle::Default, [](const uikit::UIAlertAction&) {
                          const std::string settings = uikit::UIApplication::openSettingsURLString;
                          auto& application = uikit::UIApplication::shared();
                          if (platform::foundation::URL::fromString(settings) && application.canOpenURL(settings)) {
                              application.openURL(settings);
                          }
                      }});
    presentViewController(alert, true);
}

void SharedFeaturesVC::showDownloadError(const std::optional<std::string>& errorDescription,
                                         const std::string& prefix) {
    // With no reason given, this gives for example "Failed to download the image: Unknown error".
    presentPlainAlert("Download Error", prefix + errorDescription.value_or("Unknown error"));
}

void SharedFeaturesVC::presentShareSheet(const std::vector<std::uint8_t>& imageData, const std::string& text) {
    auto image = uikit::UIImage::fromData(imageData);
    if (!image) {
        presentPlainAlert("Error", "Could not create image from downloaded data.");
        return;
    }
    auto sheet = std::make_shared<uikit::UIActivityViewController>(
        std::vector<uikit::UIActivityViewController::ActivityItem>{text, *image});
    // A popover needs an anchor. Without one the sheet would have nowhere to point when it is
    // shown as a popover.
    if (auto* popover = sheet->popoverPresentationController()) {
        auto screenView = view();
        const auto bounds = screenView->bounds();
        popover->sourceView = screenView;
        // The anchor is a zero-size point, centred horizontally and 80 points above the bottom.
        // For bounds of 390×844 at origin 0 that is (195, 764).
        popover->sourceRect = uikit::CGRect(bounds.midX(), bounds.size.height - 80, 0, 0);
        popover->permitsArrow = false;
    }
    presentViewController(sheet, true);
}

void SharedFeaturesVC::presentPlainAlert(const std::string& title, const std::string& message) {
    auto alert = uikit::UIAlertController::create(title, message);
    alert->addAction({"OK", uikit::UIAlertActionStyle::Default, nullptr});
    // The alert is presented at once, not queued the way showAlert does it.
    presentViewController(alert, true);
}

}  // namespace pravix
