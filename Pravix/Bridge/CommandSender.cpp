#include "Pravix/Bridge/CommandSender.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Foundation/Bundle.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The folder as the file system resolves it (symbolic links, "..", "."), so that a page path
// cannot step outside it by spelling.
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ignored);
    return (canonical.empty() ? absolute : canonical).lexically_normal();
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

bool isResourcePage(const platform::foundation::URL& url) {
    auto host = url.host();
    if (host && !host->empty() && lowercased(*host) != "localhost") {
        return false;
    }
    const auto& resources = platform::foundation::Bundle::main().resourcesDirectory();
    if (resources.empty()) {
        return false;
    }
    return isInside(resolved(url.path()), resolved(resources));
}

// The bridge host may carry a port ("host:8443"); then the page's port must match it too.
bool isOnBridgeHost(const platform::foundation::URL& url) {
    auto host = url.host();
    if (!host) {
        return false;
    }
    std::string authority = lowercased(*host);
    const std::string bridge = lowercased(appConfig().bridgeHost);
    if (bridge.find(':') != std::string::npos) {
        if (auto port = url.port()) {
            authority += ":" + std::to_string(*port);
        }
    }
    return !bridge.empty() && authority == bridge;
}

}  // namespace

bool isTrustedCommandSender(const std::optional<platform::foundation::URL>& pageURL) {
    if (!pageURL) {
        return false;
    }
    std::string scheme = lowercased(pageURL->scheme().value_or(""));
    if (scheme == "file") {
        return isResourcePage(*pageURL);
    }
    if (scheme == "https") {
        return isOnBridgeHost(*pageURL);
    }
    return false;
}

}  // namespace pravix
