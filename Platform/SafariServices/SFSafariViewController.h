#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/UIViewController.h"

namespace platform::safariservices {

struct SFSafariViewControllerConfiguration {
    bool entersReaderIfAvailable = false;
};

// An in-app browser view for one http or https page. Headless it shows nothing: each time one
// appears, its URL is recorded (presentedURLs) and handed to the shower, which the desktop host
// sets to open the page in the default browser. Main queue only.
class SFSafariViewController : public platform::uikit::UIViewController {
public:
    using Shower = std::function<void(const platform::foundation::URL& url)>;

    // Null for a URL whose scheme is not http or https: the browser view can show nothing else.
    static std::shared_ptr<SFSafariViewController> create(const platform::foundation::URL& url,
                                                          SFSafariViewControllerConfiguration configuration = {});

    const platform::foundation::URL& url() const { return url_; }
    const SFSafariViewControllerConfiguration& configuration() const { return configuration_; }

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
};

}  // namespace platform::safariservices
