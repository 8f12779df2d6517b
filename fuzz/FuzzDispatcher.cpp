// The page-command dispatcher and the readers of the download and share payloads:
// - the row a URL selects is the first row of the table whose match text occurs in it, and no
//   row is selected only when none occurs;
// - every navigation is answered exactly once: allowed when it does not name the bridge host or
//   selects one of the two legal pages, cancelled otherwise; the console shows "✨" + the URL
//   first and the answer last;
// - a sender that may not command (a page that is not the app's, a frame inside a page, a server's
//   redirect) runs no command: a URL that selects a command is refused with one line naming the
//   sender, and nothing else happens;
// - a payload reader gives back the link or the image list that a page percent-encoded, and what
//   it reads from any text reads back the same once written as a page would write it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Foundation/JsonSerialization.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/WebKit/WKDecisionHandler.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Bridge/PayloadReaders.h"
#include "Pravix/Shell/AppConfig.h"
#include "fuzz/FuzzProperty.h"

namespace foundation = platform::foundation;
namespace webkit = platform::webkit;
using pravix::DeeplinkHandler;

namespace {

// A URL made of the input's pieces with match texts of the table (and look-alikes) put in.
std::string composedURL(FuzzedDataProvider& input) {
    const std::string& host = pravix::appConfig().bridgeHost;
    const auto& table = DeeplinkHandler::commandTable();
    std::string url = input.PickValueInArray({"https://", "http://", "file:///", "", "pravix://"});
    const int pieces = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < pieces; ++i) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            url += host + std::string(table[input.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)].path);
            break;
        case 1:
            url += std::string(table[input.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)].path);
            break;
        case 2:
            url += host;
            break;
        default:
            url += input.ConsumeRandomLengthString(24);
            break;
        }
    }
    return url + input.ConsumeRemainingBytesAsString();
}

void checkMatch(const std::string& url) {
    const std::string& host = pravix::appConfig().bridgeHost;
    const auto& table = DeeplinkHandler::commandTable();
    const DeeplinkHandler::CommandRow* first = nullptr;
    for (const auto& row : table) {
        if (url.find(host + std::string(row.path)) != std::string::npos) {
            first = &row;
            break;
        }
    }
    FUZZ_REQUIRE(DeeplinkHandler::matchingRow(url) == first);
}

// Senders that may not command: a page of another site, and a frame inside a page or a server's
// redirect whatever page they name (the URL itself, which may well be the bridge host's).
pravix::CommandSender refusedSender(const std::string& url, int kind) {
    using Kind = pravix::CommandSender::Kind;
    const auto page = platform::foundation::URL::fromString(url);
    switch (kind) {
    case 0:
        return pravix::CommandSender::mainFrameOf(platform::foundation::URL::fromString("https://foreign.invalid/page"));
    case 1:
        return pravix::CommandSender(Kind::subframe, page);
    default:
        return pravix::CommandSender(Kind::redirect, page);
    }
}

void checkAnswer(const std::string& url, int senderKind) {
    const std::string& host = pravix::appConfig().bridgeHost;
    const pravix::CommandSender sender = refusedSender(url, senderKind);
    FUZZ_REQUIRE(!sender.mayCommand());
    pravix::fuzz::QuietConsole console;
    int answers = 0;
    std::optional<webkit::WKNavigationActionPolicy> policy;
    {
        webkit::WKDecisionHandler handler(url, [&](webkit::WKNavigationActionPolicy given) {
            ++answers;
            policy = given;
        });
        // No screen either: nothing may reach one.
        DeeplinkHandler::shared().handleNavigation(nullptr, url, handler, sender);
    }
    FUZZ_REQUIRE(answers == 1);
    const auto* row = DeeplinkHandler::matchingRow(url);
    const bool bridge = url.find(host) != std::string::npos;
    const bool allowed = !bridge || (row != nullptr && row->action == nullptr);
    FUZZ_REQUIRE(*policy == (allowed ? webkit::WKNavigationActionPolicy::allow : webkit::WKNavigationActionPolicy::cancel));
    const auto lines = console.lines();
    FUZZ_REQUIRE(lines.size() >= 2);
    FUZZ_REQUIRE(lines.front() == "\u2728" + url);
    FUZZ_REQUIRE(lines.back() == (allowed ? "allow" : "cancel"));
    // What ran: the refusal alone when a command was selected, nothing when none was.
    if (bridge && row != nullptr && row->action != nullptr) {
        FUZZ_REQUIRE(lines.size() == 4);
        FUZZ_REQUIRE(lines[1] == "catch all");
        FUZZ_REQUIRE(lines[2] == "refused page command from " + sender.description());
    } else {
        FUZZ_REQUIRE(lines.size() == (bridge ? 3u : 2u));
    }
}

// A page writes its payload as encodeURIComponent(JSON.stringify(value)).
std::string pageEncoded(const foundation::JsonValue& value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string json = *foundation::JsonSerialization::data(value);
    std::string out;
    for (char c : json) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

void checkReaders(const std::string& text, FuzzedDataProvider& input) {
    pravix::fuzz::QuietConsole console;
    // Whatever a reader takes from any text reads back the same from a page's writing of it.
    for (const std::string key : {"link", "recipe"}) {
        if (const auto value = pravix::payloadStringValue(text, key)) {
            FUZZ_REQUIRE(foundation::isValidUtf8(*value));
            FUZZ_REQUIRE(pravix::payloadStringValue(pageEncoded({{key, *value}}), key) == value);
        } else {
            FUZZ_REQUIRE(!console.lines().empty());
        }
    }
    if (const auto images = pravix::payloadImageUrls(text)) {
        FUZZ_REQUIRE(pravix::payloadImageUrls(pageEncoded({{"images", *images}})) == images);
    }

    // Values made from the input come back.
    std::vector<std::string> links;
    const int count = input.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < count; ++i) {
        std::string link = input.ConsumeRandomLengthString(40);
        if (foundation::isValidUtf8(link)) links.push_back(std::move(link));
    }
    FUZZ_REQUIRE(pravix::payloadImageUrls(pageEncoded({{"images", links}, {"other", 1}})) == links);
    if (!links.empty()) {
        FUZZ_REQUIRE(pravix::payloadStringValue(pageEncoded({{"link", links.front()}}), "link") == links.front());
    }
    // A wrong shape is refused, never half read: one item that is no text spoils the list.
    if (!links.empty()) {
        foundation::JsonValue mixed = foundation::JsonValue::array();
        for (const auto& link : links) mixed.push_back(link);
        mixed.push_back(links.size());
        FUZZ_REQUIRE(!pravix::payloadImageUrls(pageEncoded({{"images", mixed}})).has_value());
    }
    FUZZ_REQUIRE(!pravix::payloadStringValue(pageEncoded({{"link", links.size()}}), "link").has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    checkMatch(raw);
    checkAnswer(raw, static_cast<int>(size % 3));

    FuzzedDataProvider input(data, size);
    const int senderKind = input.ConsumeIntegralInRange(0, 2);
    const std::string url = composedURL(input);
    checkMatch(url);
    checkAnswer(url, senderKind);

    FuzzedDataProvider readerInput(data, size);
    checkReaders(raw, readerInput);
    return 0;
}
