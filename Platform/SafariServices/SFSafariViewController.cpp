/*
 * Holds process-wide state for the headless browser view: one Record with every URL shown and the
 * shower callback. create rejects URLs that are not web URLs. Each viewDidAppear appends to the
 * record and, when a shower is set, starts a hand-over. Its outcome comes back through a callback
 * tagged with an attempt number and holding only a weak reference to the view. setShower and reset
 * replace the shared state.
 */
#include "Platform/SafariServices/SFSafariViewController.h"

#include <utility>

namespace platform::safariservices {

namespace {

struct Record {
    std::vector<std::string> urls;
    SFSafariViewController::Shower shower;
};

Record& record() {
    // A function-local static, built on first use and shared by every controller.
    static Record instance;
    return instance;
}

bool isWebScheme(const platform::foundation::URL& url) {
    const auto scheme = url.scheme();
    if (!scheme) {
        return false;
    }
    std::string lower;
    // Lower-cases ASCII letters only, so "HTTPS" and "Http" both pass; a URL with no scheme was
    // already rejected.
    for (const char c : *scheme) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower == "http" || lower == "https";
}

}  // namespace

std::shared_ptr<SFSafariViewController> SFSafariViewController::create(
    const platform::foundation::URL& url, SFSafariViewControllerConfiguration configuration) {
    if (!isWebScheme(url)) {
        return nullptr;
    }
    return std::make_shared<SFSafariViewController>(url, configuration);
}

SFSafariViewController::SFSafariViewController(const platform::foundation::URL& url,
                                               SFSafariViewControllerConfiguration configuration)
    : url_(url), configuration_(configuration) {}

void SFSafariViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The URL is recorded before the shower check, so it is logged even with no shower set. In
    // that case handOver() keeps its previous value.
    record().urls.push_back(url_.absoluteString());
    if (!record().shower) {
        return;
    }
    // A view shown again starts a new hand-over, and only the latest one's outcome is shown.
    handOver_ = BrowserHandOver::Pending;
    handOverFailure_.clear();
    const auto attempt = ++handOverAttempt_;
    // shared_from_this needs the controller to be owned by a shared_ptr, as create makes it. The
    // weak pointer lets the callback outlive the view without keeping it alive.
    std::weak_ptr<SFSafariViewController> weakSelf =
        std::static_pointer_cast<SFSafariViewController>(shared_from_this());
    record().shower(url_, [weakSelf, attempt](std::optional<std::string> failure) {
        auto self = weakSelf.lock();
        // Drops the result when the view is gone or when it belongs to an older attempt because
        // the view appeared again since. It also drops a repeat report for the same attempt, since
        // the first report moved handOver_ off Pending.
        if (!self || self->handOverAttempt_ != attempt || self->handOver_ != BrowserHandOver::Pending) {
            return;
        }
        self->handOver_ = failure ? BrowserHandOver::Failed : BrowserHandOver::Opened;
        self->handOverFailure_ = failure.value_or("");
        // A result that arrives before the view is loaded asks for no display.
        if (self->isViewLoaded()) {
            self->view()->setNeedsDisplay();
        }
    });
}

const std::vector<std::string>& SFSafariViewController::presentedURLs() { return record().urls; }

void SFSafariViewController::setShower(Shower shower) { record().shower = std::move(shower); }

void SFSafariViewController::reset() { record() = Record{}; }

}  // namespace platform::safariservices
