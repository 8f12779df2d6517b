#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/WKFrameInfo.h"
#include "Pravix/Bridge/CommandSender.h"

namespace pravix {

// Whether the page that one web view's main frame shows is one of the app's own, decided once per
// committed page (a file page's path is resolved through the file system, so not on every command
// and message), and who sent each navigation and message of that web view. A new commit of the
// main frame decides again, even for the same URL. Main queue only.
class CommittedPageTrust {
public:
    // The main frame now shows `page`: its trust is decided here.
    void pageCommitted(const std::optional<platform::foundation::URL>& page);

    // The sender of a navigation that `frame` started, or of a message it posted; `isRedirect` when
    // a server's redirect answered the navigation. A main frame without a URL is taken to show
    // `fallbackPage` (the web view's own page). A main frame whose page this object has not seen
    // commit (it committed before its screen watched) is decided once, on first use.
    CommandSender senderOf(const platform::webkit::WKFrameInfo& frame, bool isRedirect = false,
                           const std::optional<platform::foundation::URL>& fallbackPage = std::nullopt) const;

    // Whether the committed page is one of the app's own (false before any commit).
    bool committedPageIsTrusted() const { return decided_ && decided_->trusted; }

private:
    struct Decision {
        std::string page;  // absolute text of the page it was decided for
        bool trusted = false;
    };
    bool trusts(const std::optional<platform::foundation::URL>& page) const;

    mutable std::optional<Decision> decided_;
};

}  // namespace pravix
