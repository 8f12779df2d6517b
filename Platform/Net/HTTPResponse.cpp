/*
 * Turns a received answer into a status check, text or JSON. text takes the charset from the first
 * Content-Type field: UTF-8, or no charset, is validated in place, and any other charset is
 * converted to UTF-8 with g_convert. json bounds nesting before it parses. Every decoding failure
 * becomes an HTTPError of kind decoding with a readable reason.
 */
#include "Platform/Net/HTTPResponse.h"

#include <glib.h>

#include "Platform/Foundation/JsonSerialization.h"

#include <algorithm>
#include <cctype>

namespace platform::net {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only spaces and tabs are trimmed; text that is all blanks becomes empty.
std::string trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// The charset parameter of a Content-Type value ("text/html; charset=ISO-8859-1"), if any.
std::optional<std::string> charsetOf(const std::string& contentType) {
    // Each ';'-separated parameter is examined in turn and the first one named charset wins, its
    // name compared case-insensitively and surrounding quotes removed: "text/html;
    // Charset=\"ISO-8859-1\"" gives ISO-8859-1. For the last parameter end is npos, which substr
    // treats as "to the end".
    std::size_t start = contentType.find(';');
    while (start != std::string::npos) {
        std::size_t end = contentType.find(';', start + 1);
        std::string parameter =
            trimmed(std::string_view(contentType).substr(start + 1, end == std::string::npos ? end : end - start - 1));
        std::size_t equals = parameter.find('=');
        if (equals != std::string::npos && lowercase(trimmed(parameter.substr(0, equals))) == "charset") {
            std::string value = trimmed(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        start = end;
    }
    return std::nullopt;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. NUL is a character.
bool isUTF8(const Bytes& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = bytes[i];
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        // The lead byte fixes the length and its payload bits; 0x80-0xBF used as a lead byte and
        // 0xF8-0xFF fall into the last branch and fail.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off at the end of the body fails.
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // Indexed by length, the table rejects overlong forms: C0 80 decodes to 0, below the 0x80
        // that two bytes require.
        static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

HTTPResult<std::string> notText(const std::string& why) {
    return HTTPResult<std::string>::failure(HTTPError::Kind::decoding, "The response body is not text: " + why);
}

}  // namespace

std::optional<HTTPError> HTTPResponse::unacceptableStatus() const {
    if (statusCode >= 200 && statusCode <= 299) {
        return std::nullopt;
    }
    return HTTPError{HTTPError::Kind::unacceptableStatus,
                     "Response status code was unacceptable: " + std::to_string(statusCode) + "."};
}

HTTPResult<std::string> HTTPResponse::text() const {
    std::optional<std::string> charset;
    if (std::optional<std::string> contentType = headers.value("Content-Type")) {
        charset = charsetOf(*contentType);
    }
    // Without a charset the body is taken as UTF-8; the check on the name is case-insensitive, so
    // "UTF-8" and "utf8" also take this path.
    std::string name = charset ? lowercase(*charset) : "utf-8";
    if (name == "utf-8" || name == "utf8") {
        if (!isUTF8(body)) return notText("invalid UTF-8");
        return HTTPResult<std::string>::success(std::string(body.begin(), body.end()));
    }
    // An empty body is returned as empty text without calling g_convert, whatever the charset.
    if (body.empty()) {
        return HTTPResult<std::string>::success(std::string());
    }
    gsize read = 0;
    gsize written = 0;
    GError* error = nullptr;
    gchar* converted = g_convert(reinterpret_cast<const gchar*>(body.data()), static_cast<gssize>(body.size()),
                                 "UTF-8", charset->c_str(), &read, &written, &error);
    // g_convert gives null for an unknown charset or an invalid sequence; the GError text becomes
    // the reason.
    if (converted == nullptr) {
        std::string why = error != nullptr ? error->message : "conversion failed";
        g_clear_error(&error);
        return notText(why + " (charset " + *charset + ")");
    }
    // written is used as the length because the converted text may contain NUL bytes.
    std::string result(converted, written);
    g_free(converted);
    // A read count short of the body size means a partial character was left at the end.
    if (read != body.size()) {
        return notText("incomplete character at the end (charset " + *charset + ")");
    }
    return HTTPResult<std::string>::success(std::move(result));
}

HTTPResult<nlohmann::json> HTTPResponse::json() const {
    // Nesting is bounded before parsing: the value is printed and converted recursively later.
    if (!foundation::JsonSerialization::nestingWithinLimit(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
        return HTTPResult<nlohmann::json>::failure(
            HTTPError::Kind::decoding, "The response body is not JSON: Too many nested arrays or dictionaries.");
    }
    try {
        // An empty body makes nlohmann::json::parse throw, so it arrives here as a decoding error.
        return HTTPResult<nlohmann::json>::success(nlohmann::json::parse(body.begin(), body.end()));
    } catch (const nlohmann::json::exception& error) {
        return HTTPResult<nlohmann::json>::failure(HTTPError::Kind::decoding,
                                                   std::string("The response body is not JSON: ") + error.what());
    }
}

}  // namespace platform::net
