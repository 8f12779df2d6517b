#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIViewController.h"

namespace platform::webkit {
class WKWebView;
}

namespace pravix {

// The common base of the web screens that answer page commands (HomeWVC, Tab2WVC,
// ArticleViewController): downloads the images a page names, then shares them through the share
// sheet or saves them to the photo library after asking for access. Every alert and sheet is
// presented from this screen. Main queue only.
class SharedFeaturesVC : public platform::uikit::UIViewController {
public:
    // The page's web view, connected in the storyboard under the outlet "webView". All three web
    // screens have it; it lives here so the page-command dispatcher can see which page sent a
    // command whatever the screen's class. Weak, as every outlet.
    std::weak_ptr<platform::webkit::WKWebView> webView;

    // Downloads one image, then shares it with shareText() or saves it. Only http and https URLs
    // are fetched: a page must not make the app read local files. A body over maxImageBytes is a
    // download error.
    void downloadImage(const std::string& urlText, bool share);
    // The largest image downloaded for saving or sharing.
    static constexpr std::size_t maxImageBytes = 32 * 1024 * 1024;
    // The longest one download may take, start to last byte; running out is a download error.
    static constexpr std::chrono::seconds downloadDeadline{60};
    // Downloads every image of the list side by side; each is shared with the empty text or saved.
    void downloadImages(const std::vector<std::string>& urlTexts, bool share);
    // The share sheet with the text and the image made from the data, in that order.
    void presentShareSheet(const std::vector<std::uint8_t>& imageData, const std::string& text);
    // Creates a photo-library asset from the image and reports the outcome.
    void saveImageToPhotos(const platform::uikit::UIImage& image);
    // The access-denied notice with a way to the app's page in the system settings.
    void showPhotoAccessDeniedAlert();
    // "Download Error" with the prefix and the reason (or "Unknown error").
    void showDownloadError(const std::optional<std::string>& errorDescription, const std::string& prefix);

    // The text that goes with one shared image: a greeting, a line feed and the App Store link of
    // the running variant.
    static std::string shareText();

    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;

private:
    void startDownload(const std::string& urlText, bool share, const std::string& shareWith,
                       const std::string& errorPrefix);
    void saveDownloadedImage(const std::vector<std::uint8_t>& data);
    void presentPlainAlert(const std::string& title, const std::string& message);
};

}  // namespace pravix
