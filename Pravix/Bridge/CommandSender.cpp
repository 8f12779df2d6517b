#include "Pravix/Bridge/CommandSender.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/Foundation/Bundle.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

namespace {

using platform::foundation::URL;

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path as the file system resolves it (symbolic links, "..", "."), so that a page path cannot
// step outside a folder by spelling. A part that does not exist is resolved by its spelling.
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ignored);
    return (canonical.empty() ? absolute : canonical).lexically_normal();
}

// The bundle's resources folder as it names it and as the file system resolves it, resolved once for
// each folder the bundle names.
struct ResourcesFolder {
    std::filesystem::path named;     // absolute and lexically normal, links kept
    std::filesystem::path resolved;  // links followed
};

const ResourcesFolder& resourcesFolder() {
    static std::filesystem::path current;
    static ResourcesFolder folder;
    const std::filesystem::path& configured = platform::foundation::Bundle::main().resourcesDirectory();
    if (configured.native() != current.native()) {
        current = configured;
        std::error_code ignored;
        folder = configured.empty()
                     ? ResourcesFolder{}
                     : ResourcesFolder{std::filesystem::absolute(configured, ignored).lexically_normal(),
                                       resolved(configured)};
    }
    return folder;
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto fileIt = file.begin();
    for (auto folderIt = folder.begin(); folderIt != folder.end(); ++folderIt, ++fileIt) {
        if (folderIt->empty() && std::next(folderIt) == folder.end()) {
            break;  // the trailing "" of a folder written with a final separator
        }
        if (fileIt == file.end() || *fileIt != *folderIt) {
            return false;
        }
    }
    return fileIt != file.end();
}

// The bridge host setting as "host" and "port" (lower case; "443" when it names no port). A host
// may be a bracketed IPv6 literal.
struct BridgeAuthority {
    std::string host;
    std::string port;
};

std::optional<BridgeAuthority> bridgeAuthority() {
    const std::string setting = lowercased(appConfig().bridgeHost);
    if (setting.empty()) {
        return std::nullopt;
    }
    std::size_t hostEnd = setting.size();
    if (setting.front() == '[') {
        hostEnd = setting.find(']');
        if (hostEnd == std::string::npos) {
            return std::nullopt;
        }
        ++hostEnd;
    } else if (auto colon = setting.find(':'); colon != std::string::npos) {
        hostEnd = colon;
    }
    BridgeAuthority authority{setting.substr(0, hostEnd), "443"};
    if (hostEnd < setting.size()) {
        if (setting[hostEnd] != ':' || hostEnd + 1 == setting.size()) {
            return std::nullopt;
        }
        authority.port = setting.substr(hostEnd + 1);
    }
    return authority;
}

// "https://" + host, optionally ":" + the port, then the end of the text or its path, query or
// fragment: compared on the URL's own text, so that user information, another port, a percent
// escape or a trailing dot in the host never passes for the bridge host.
bool isOnBridgeHost(const URL& url) {
    const auto bridge = bridgeAuthority();
    if (!bridge) {
        return false;
    }
    const std::string& text = url.absoluteString();
    constexpr std::string_view prefix = "https://";
    if (text.size() < prefix.size() || lowercased(text.substr(0, prefix.size())) != prefix) {
        return false;
    }
    const std::size_t authorityEnd = text.find_first_of("/?#", prefix.size());
    const std::string authority =
        lowercased(text.substr(prefix.size(), authorityEnd == std::string::npos ? std::string::npos
                                                                                   : authorityEnd - prefix.size()));
    return authority == bridge->host + ":" + bridge->port || (authority == bridge->host && bridge->port == "443");
}

}  // namespace

bool isAppResourcePage(const std::optional<URL>& url) {
    if (!url || lowercased(url->scheme().value_or("")) != "file") {
        return false;
    }
    auto host = url->host();
    if (host && !host->empty() && lowercased(*host) != "localhost") {
        return false;
    }
    // An escaped slash, backslash or NUL names no file a page could be loaded from, but would decode
    // into a path that does.
    const std::string& text = url->absoluteString();
    const std::string written = lowercased(text.substr(0, text.find_first_of("?#")));
    for (const char* escape : {"%2f", "%5c", "%00"}) {
        if (written.find(escape) != std::string::npos) {
            return false;
        }
    }
    const std::string path = url->path();
    if (path.empty() || path.front() != '/') {
        return false;
    }
    const ResourcesFolder& resources = resourcesFolder();
    if (resources.resolved.empty()) {
        return false;
    }
    // Both as written (so that the page's relative links stay inside the folder too) and as the file
    // system resolves it (so that no link inside leads out).
    const std::filesystem::path spelled = std::filesystem::path(path).lexically_normal();
    return (isInside(spelled, resources.named) || isInside(spelled, resources.resolved)) &&
           isInside(resolved(path), resources.resolved);
}

bool isTrustedCommandSender(const std::optional<URL>& pageURL) {
    if (!pageURL) {
        return false;
    }
    const std::string scheme = lowercased(pageURL->scheme().value_or(""));
    if (scheme == "file") {
        return isAppResourcePage(pageURL);
    }
    return scheme == "https" && isOnBridgeHost(*pageURL);
}

CommandSender CommandSender::mainFrameOf(const std::optional<URL>& page) {
    return CommandSender(isTrustedCommandSender(page) ? Kind::appPage : Kind::foreignPage, page);
}

std::string CommandSender::description() const {
    const std::string pageText = page_ ? page_->absoluteString() : std::string("(no page)");
    switch (kind_) {
        case Kind::appPage:
            return "the app's page: " + pageText;
        case Kind::foreignPage:
            break;
        case Kind::subframe:
            return "a frame inside the page: " + pageText;
        case Kind::redirect:
            return "a server's redirect";
    }
    return "a page that is not the app's: " + pageText;
}

}  // namespace pravix
