/*
 * Pulls a page command's payload out of its URL text in several forms: the last piece after a
 * separator (raw, or from the percent-decoded text), a signed decimal number, the text after
 * "workoutCategory/", and the path after "/create/". lastPiece is the splitter that the tail and
 * number forms share. Only modePayload goes through the platform's URL types, and only after
 * repairedURLText has escaped what their strict parser refuses.
 */
#include "Pravix/Bridge/PayloadForms.h"

#include <cctype>
#include <limits>

#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLComponents.h"

namespace pravix::payload {

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// `from` must not be empty, since an empty pattern would match at `start` again on every pass;
// resuming after each match keeps the inserted `to` from being searched again.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        std::size_t found = text.find(from, start);
        if (found == std::string_view::npos) {
            result.append(text.substr(start));
            return result;
        }
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string lastPiece(std::string_view text, std::string_view separator) {
    if (separator.empty()) {
        return std::string(text);
    }
    std::size_t pieceStart = 0;
    std::size_t found = text.find(separator);
    // Only the start of the last piece is tracked: for "a/b/c" and "/", pieceStart goes to 2, then
    // 4, giving "c", while "a/b/" gives "".
    while (found != std::string_view::npos) {
        pieceStart = found + separator.size();
        found = text.find(separator, pieceStart);
    }
    return std::string(text.substr(pieceStart));
}

std::vector<std::uint8_t> decodedTail(std::string_view url, std::string_view separator) {
    std::string decoded = platform::foundation::removingPercentEncoding(url).value_or(std::string());
    // The "+" rewrite runs on the already decoded text, so each literal "+" reaches the bytes as
    // "%2B"; text that does not decode gives no bytes at all.
    return bytesOf(lastPiece(replacingAll(decoded, "+", "%2B"), separator));
}

std::string rawTail(std::string_view url, std::string_view separator) {
    return lastPiece(url, separator);
}

std::optional<std::int64_t> numberPayload(std::string_view url) {
    std::string piece = lastPiece(url, "/");
    std::string_view digits = piece;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Accumulate towards the negative side, which holds one more value than the positive.
    std::int64_t value = 0;
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        int digit = c - '0';
        // Refuses a digit that would push value * 10 - digit below the minimum;
        // "9223372036854775808" lands exactly on the minimum here and is refused below, because
        // its negation does not fit.
        if (value < (minimum + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == minimum) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::optional<std::string> patternPayload(std::string_view url) {
    constexpr std::string_view marker = "workoutCategory/";
    std::size_t found = url.find(marker);
    // An empty match moves the search on, so "workoutCategory/&workoutCategory/12&y" gives "12".
    while (found != std::string_view::npos) {
        std::size_t start = found + marker.size();
        std::size_t end = url.find('&', start);
        if (end == std::string_view::npos) {
            end = url.size();
        }
        if (end > start) {
            return std::string(url.substr(start, end - start));
        }
        found = url.find(marker, found + 1);
    }
    return std::nullopt;
}

std::string repairedURLText(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view refused = "\"<>\\^`{|}[]";
    std::string result;
    result.reserve(text.size());
    bool fragmentSeen = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        auto byte = static_cast<unsigned char>(c);
        bool encode = byte <= 0x20 || byte >= 0x7F || refused.find(c) != std::string_view::npos;
        if (c == '%') {
            // "%41" passes unchanged, while "50%" or "%zz" has its "%" turned into "%25".
            encode = index + 2 >= text.size() || !isHexDigit(text[index + 1]) || !isHexDigit(text[index + 2]);
        } else if (c == '#') {
            // The first "#" starts the fragment; each later one becomes "%23".
            encode = fragmentSeen;
            fragmentSeen = true;
        }
        if (encode) {
            result.push_back('%');
            result.push_back(hex[byte >> 4]);
            result.push_back(hex[byte & 0x0F]);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> modePayload(std::string_view url) {
    using platform::foundation::URL;
    using platform::foundation::URLComponents;
    // Writing "+" as "%2B" first makes each "+" come out of the decoding as a literal "+".
    auto decoded = platform::foundation::removingPercentEncoding(replacingAll(url, "+", "%2B"));
    if (!decoded) {
        return std::nullopt;
    }
    auto parsed = URL::fromString(repairedURLText(*decoded));
    if (!parsed) {
        return std::nullopt;
    }
    auto components = URLComponents::fromURL(*parsed, false);
    if (!components) {
        return std::nullopt;
    }
    // The path is the decoded one, and the payload runs from just after the first "/create/" to
    // the path's end.
    std::string path = components->path();
    constexpr std::string_view marker = "/create/";
    std::size_t found = path.find(marker);
    if (found == std::string::npos) {
        return std::nullopt;
    }
    return bytesOf(std::string_view(path).substr(found + marker.size()));
}

}  // namespace pravix::payload
