#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/UIViewController.h"

namespace platform::safariservices {

struct SFSafariViewControllerConfiguration {
    bool entersReaderIfAvailable = false;
};

// How far the hand-over of the page to another browser got: the host says so once it knows.
enum class BrowserHandOver { Pending, Opened, Failed };

// An in-app browser view for one http or https page. Headless it shows nothing: each time one
// appears, its URL is recorded (presentedURLs) and handed to the shower, which the desktop host
// sets to open the page in the default browser. The shower reports how that ended through the
// callback it is given (a reason on failure), at most once, on the main queue, at any later time:
// the view may be gone by then. Main queue only.
class SFSafariViewController : public platform::uikit::UIViewController {
public:
    using HandOverResult = std::function<void(std::optional<std::string> failure)>;
    using Shower = std::function<void(const platform::foundation::URL& url, HandOverResult finished)>;

    // Null for a URL whose scheme is not http or https: the browser view can show nothing else.
    static std::shared_ptr<SFSafariViewController> create(const platform::foundation::URL& url,
                                                          SFSafariViewControllerConfiguration configuration = {});

    const platform::foundation::URL& url() const { return url_; }
    const SFSafariViewControllerConfiguration& configuration() const { return configuration_; }
    BrowserHandOver handOver() const { return handOver_; }
    // Why the page could not be handed over; empty unless handOver() is Failed.
    const std::string& handOverFailure() const { return handOverFailure_; }

    void viewDidAppear(bool animated) override;

    // Every URL shown so far, oldest first.
    static const std::vector<std::string>& presentedURLs();
    static void setShower(Shower shower);
    // Forgets the record and the shower (tests).
    static void reset();

    SFSafariViewController(const platform::foundation::URL& url, SFSafariViewControllerConfiguration configuration);

private:
    platform::foundation::URL url_;
    SFSafariViewControllerConfiguration configuration_;
    BrowserHandOver handOver_ = BrowserHandOver::Pending;
    std::string handOverFailure_;
    unsigned handOverAttempt_ = 0;
};

}  // namespace platform::safariservices
