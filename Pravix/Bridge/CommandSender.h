#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"

namespace pravix {

// Whether a page is one of the app's own, the only pages that may ask the app for native work (page
// commands, preference-page commands, the "encryptPayload" message): a file URL (no host, or
// "localhost") of a file inside the bundle's resources folder, both as the file system resolves them
// (symbolic links, "..", "."), or an https page whose scheme, host and port are the bridge host's
// (port 443 when the bridgeHost setting names none). Anything else shown in a web view (a link the
// user followed, a page on another port of the bridge host) must not run commands: "give-token"
// alone would hand the launch token to it. The resources folder is resolved once per folder the
// bundle names; a page path on every call. Main queue only (reads the bundle and the configuration).
bool isTrustedCommandSender(const std::optional<platform::foundation::URL>& pageURL);

// The first half of that rule: a file URL of a file inside the app's resources folder.
bool isAppResourcePage(const std::optional<platform::foundation::URL>& url);

// Who sent one page command or script message, as far as the app can tell, and whether it may run.
// Only the main frame of one of the app's own pages may: not a frame inside it (an iframe of
// another site inside an app page), not a page that is not the app's, and not a server's redirect
// (no page asked for the redirect's target).
class CommandSender {
public:
    enum class Kind { appPage, foreignPage, subframe, redirect };

    CommandSender(Kind kind, std::optional<platform::foundation::URL> page) : kind_(kind), page_(std::move(page)) {}

    // The main frame of `page`, judged by the rule above on every call: for a screen that has seen
    // no commit of its page (tests make such screens).
    static CommandSender mainFrameOf(const std::optional<platform::foundation::URL>& page);

    Kind kind() const { return kind_; }
    bool mayCommand() const { return kind_ == Kind::appPage; }
    // The sending frame's document (for a redirect, the page whose navigation was redirected).
    const std::optional<platform::foundation::URL>& page() const { return page_; }
    // Names the sender in a refusal line: "a page that is not the app's: <URL>" ("(no page)"
    // without one), "a frame inside the page: <URL>", "a server's redirect".
    std::string description() const;

private:
    Kind kind_;
    std::optional<platform::foundation::URL> page_;
};

}  // namespace pravix
