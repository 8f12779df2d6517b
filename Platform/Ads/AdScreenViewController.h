#pragma once

#include <memory>

#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIViewController.h"

namespace platform::ads {

class FullScreenPresentingAd;

// The screen of a full-screen ad while it is up: a dark page saying it is a test ad, and a close
// button. It keeps its ad alive. Main queue only.
class AdScreenViewController : public uikit::UIViewController {
public:
    explicit AdScreenViewController(std::shared_ptr<FullScreenPresentingAd> ad);

    const std::shared_ptr<FullScreenPresentingAd>& ad() const { return ad_; }

    void viewDidLoad() override;

    // The user closes the ad (the close button does this): the ad's delegate hears that it will
    // dismiss, the screen is dismissed, and then the delegate hears that it did. Only the first
    // close of a presented screen counts.
    void close();

    std::shared_ptr<uikit::UILabel> label;
    std::shared_ptr<uikit::UIButton> closeButton;

private:
    std::shared_ptr<FullScreenPresentingAd> ad_;
    bool closing_ = false;
};

}  // namespace platform::ads
