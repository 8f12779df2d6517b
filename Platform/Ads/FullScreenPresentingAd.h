#pragma once

#include <memory>
#include <string>

#include "Platform/Ads/AdTypes.h"
#include "Platform/Ads/FullScreenContentDelegate.h"

namespace platform::uikit {
class UIViewController;
}

namespace platform::ads {

class AdScreenViewController;

// A loaded full-screen ad. It can be shown once: presented from a view controller as a full-screen
// presentation of its own screen (AdScreenViewController), so the UI kit's presentation rules
// apply, and a screen that is already presenting refuses it. Held by std::shared_ptr; while its
// screen is up, the screen keeps it alive. Main queue only.
class FullScreenPresentingAd : public std::enable_shared_from_this<FullScreenPresentingAd> {
public:
    virtual ~FullScreenPresentingAd() = default;
    FullScreenPresentingAd(const FullScreenPresentingAd&) = delete;
    FullScreenPresentingAd& operator=(const FullScreenPresentingAd&) = delete;

    AdFormat format() const { return format_; }
    const std::string& adUnitID() const { return adUnitID_; }

    // Held strongly, where the platform holds it weakly: the delegates handed in here are small
    // forwarders that hold their screen weakly, and nothing else would keep them alive.
    const std::shared_ptr<FullScreenContentDelegate>& fullScreenContentDelegate() const { return delegate_; }
    void setFullScreenContentDelegate(std::shared_ptr<FullScreenContentDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The ad's screen while it is up; null before it is shown and once it has gone.
    std::shared_ptr<AdScreenViewController> screen() const { return screen_.lock(); }
    // Whether a presentation was accepted (the ad is then used up).
    bool hasBeenPresented() const { return presented_; }

protected:
    FullScreenPresentingAd(AdFormat format, std::string adUnitID);

    // Presents the ad's screen from `root`, animated. When that is refused (no root, the ad was
    // shown before, or the UI kit refuses) the delegate hears of the failure on the main queue.
    // Returns whether the screen was presented.
    bool presentFrom(const std::shared_ptr<uikit::UIViewController>& root);

    // Runs when the user closes the ad, after adWillDismissFullScreenContent and before the screen
    // goes.
    virtual void userWillClose() {}

private:
    friend class AdScreenViewController;

    // From the ad's screen: the user closed it.
    void close(AdScreenViewController& screen);
    void failToPresent(std::string description);

    AdFormat format_;
    std::string adUnitID_;
    std::shared_ptr<FullScreenContentDelegate> delegate_;
    std::weak_ptr<AdScreenViewController> screen_;
    bool presented_ = false;
};

}  // namespace platform::ads
