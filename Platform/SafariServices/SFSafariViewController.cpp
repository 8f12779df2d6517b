#include "Platform/SafariServices/SFSafariViewController.h"

#include <utility>

namespace platform::safariservices {

namespace {

struct Record {
    std::vector<std::string> urls;
    SFSafariViewController::Shower shower;
};

Record& record() {
    static Record instance;
    return instance;
}

bool isWebScheme(const platform::foundation::URL& url) {
    const auto scheme = url.scheme();
    if (!scheme) {
        return false;
    }
    std::string lower;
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
    record().urls.push_back(url_.absoluteString());
    if (record().shower) {
        record().shower(url_);
    }
}

const std::vector<std::string>& SFSafariViewController::presentedURLs() { return record().urls; }

void SFSafariViewController::setShower(Shower shower) { record().shower = std::move(shower); }

void SFSafariViewController::reset() { record() = Record{}; }

}  // namespace platform::safariservices
