#include "Pravix/Bridge/CommittedPageTrust.h"

#include <utility>

namespace pravix {

using platform::foundation::URL;

void CommittedPageTrust::pageCommitted(const std::optional<URL>& page) {
    decided_.reset();
    if (page) {
        decided_ = Decision{page->absoluteString(), isTrustedCommandSender(page)};
    }
}

bool CommittedPageTrust::trusts(const std::optional<URL>& page) const {
    if (!page) {
        return false;
    }
    // The document the main frame shows is the one its commit was decided for; any other text
    // (a page that committed unseen, a same-document change of its URL) is decided now and kept.
    if (!decided_ || decided_->page != page->absoluteString()) {
        decided_ = Decision{page->absoluteString(), isTrustedCommandSender(page)};
    }
    return decided_->trusted;
}

CommandSender CommittedPageTrust::senderOf(const platform::webkit::WKFrameInfo& frame, bool isRedirect,
                                          const std::optional<URL>& fallbackPage) const {
    std::optional<URL> page = frame.request.url;
    if (!page && frame.isMainFrame) {
        page = fallbackPage;
    }
    if (isRedirect) {
        return CommandSender(CommandSender::Kind::redirect, std::move(page));
    }
    if (!frame.isMainFrame) {
        return CommandSender(CommandSender::Kind::subframe, std::move(page));
    }
    const auto kind = trusts(page) ? CommandSender::Kind::appPage : CommandSender::Kind::foreignPage;
    return CommandSender(kind, std::move(page));
}

}  // namespace pravix
