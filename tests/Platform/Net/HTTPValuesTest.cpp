/*
 * Checks the HTTP value types through their public calls: how a response body becomes text or
 * JSON, how a request builds its full URL and JSON body, and how header fields are looked up and
 * replaced. Every response comes from responseWith, which fixes status 200, copies the body bytes
 * and adds a content-type only when one is given. Table-driven cases loop over their inputs and
 * report the failing input with each assertion.
 */
#include <gtest/gtest.h>

#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/HTTPResponse.h"

namespace platform::net {
namespace {

// Builds a successful response around raw bytes; the status is fixed so these tests exercise body
// decoding only, never status handling.
HTTPResponse responseWith(std::string_view body, std::string contentType = {}) {
    HTTPResponse response;
    response.statusCode = 200;
    response.body.assign(body.begin(), body.end());
    // An empty content type leaves the header out rather than adding an empty field, which is how
    // cases test decoding with no declared charset.
    if (!contentType.empty()) {
        response.headers.add("content-type", std::move(contentType));
    }
    return response;
}

// Each case pairs a body and content type with the expected text, or nullopt when text() must fail
// with a decoding error. The body with a zero byte is built with an explicit length of 3 so it is
// not cut at the zero, and it must come back unchanged. A charset parameter is matched with its
// name in another case and in quotes.
TEST(HTTPResponse, TextHonoursTheDeclaredCharsetAndRejectsWhatIsNotText) {
    struct Case {
        std::string_view body;
        const char* contentType;
        std::optional<std::string> text;
    } cases[] = {
        {"plain", "", "plain"},
        {"", "", ""},
        {"caf\xc3\xa9", "text/plain; charset=utf-8", "caf\xc3\xa9"},
        {"caf\xc3\xa9", "", "caf\xc3\xa9"},
        {std::string_view("a\0b", 3), "", std::string("a\0b", 3)},
        {"caf\xe9", "text/html; Charset=\"ISO-8859-1\"", "caf\xc3\xa9"},
        {"caf\xe9", "", std::nullopt},                            // Latin-1 bytes without a charset
        {"caf\xe9", "text/plain; charset=utf-8", std::nullopt},  // invalid UTF-8
        {"\xc0\xaf", "", std::nullopt},                           // overlong form
        {"\xed\xa0\x80", "", std::nullopt},                       // surrogate
        {"\xe2\x82", "", std::nullopt},                           // cut off
        {"x", "text/plain; charset=no-such-charset", std::nullopt},
    };
    for (const Case& c : cases) {
        HTTPResult<std::string> text = responseWith(c.body, c.contentType).text();
        // ASSERT ends the test on a mismatch, since reading value() or error() below from the
        // wrong side of the result would be meaningless; the message names the failing input.
        ASSERT_EQ(text.ok(), c.text.has_value()) << c.contentType << " / " << c.body;
        if (c.text) {
            EXPECT_EQ(text.value(), *c.text);
        } else {
            EXPECT_EQ(text.error().kind, HTTPError::Kind::decoding);
            // A failure must carry a non-empty description as well as the decoding kind.
            EXPECT_FALSE(text.error().description.empty());
        }
    }
}

// Any JSON value is accepted at top level, not only objects or arrays; an empty body, an unclosed
// brace, markup and text after a complete value all fail.
TEST(HTTPResponse, JsonAcceptsAnyTopLevelValueAndDescribesFaults) {
    EXPECT_EQ(responseWith(R"({"a": [1, true]})").json().value(), nlohmann::json::parse(R"({"a": [1, true]})"));
    EXPECT_EQ(responseWith("42").json().value(), 42);
    EXPECT_EQ(responseWith(R"("text")").json().value(), "text");
    EXPECT_TRUE(responseWith("null").json().value().is_null());

    for (std::string_view body : {"", "{", "<html>", "{\"a\": 1} trailing"}) {
        HTTPResult<nlohmann::json> json = responseWith(body).json();
        ASSERT_FALSE(json.ok()) << body;
        EXPECT_EQ(json.error().kind, HTTPError::Kind::decoding);
        // Only the phrase parse error is required, so the rest of the description's wording can
        // change without breaking the test.
        EXPECT_NE(json.error().description.find("parse error"), std::string::npos) << json.error().description;
    }
}

// The depth limit is 512: 512 nested arrays parse, 513 fail with their own description.
TEST(HTTPResponse, JsonRefusesNestingDeeperThanTheLimitWithoutParsingIt) {
    auto nested = [](std::size_t depth, char open, char close) {
        // Builds depth opening characters followed by as many closing ones; depth 2 with brackets
        // gives [[]].
        return std::string(depth, open) + std::string(depth, close);
    };
    // At the limit the value parses and prints.
    HTTPResult<nlohmann::json> deepest = responseWith(nested(512, '[', ']')).json();
    ASSERT_TRUE(deepest.ok()) << deepest.error().description;
    // 512 opening and 512 closing brackets dump to exactly 1024 characters, so the whole nesting
    // was kept and printed.
    EXPECT_EQ(deepest.value().dump().size(), 1024u);
    // Past it, and far past it (a recursive printer or converter would overflow the stack there).
    for (const std::string& body : {nested(513, '[', ']'), nested(200000, '[', ']'),
                                    "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}"}) {
        HTTPResult<nlohmann::json> json = responseWith(body).json();
        ASSERT_FALSE(json.ok()) << body.size();
        EXPECT_EQ(json.error().kind, HTTPError::Kind::decoding);
        // Every too-deep body, including one nested inside an object member, gets this exact
        // description instead of the parser's own message.
        EXPECT_EQ(json.error().description, "The response body is not JSON: Too many nested arrays or dictionaries.");
    }
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(responseWith("[\"" + std::string(5000, '[') + "\"]").json().ok());
}

// Query items are appended after an existing query with &, a lone trailing ? gets no extra
// separator, and a fragment moves after the added query. Items keep the order they were added in,
// and names and values are percent-escaped, including space, &, =, +, # and /, with non-ASCII
// bytes escaped one by one.
TEST(HTTPRequest, FullURLAppendsEscapedQueryItemsInOrder) {
    struct Case {
        const char* url;
        std::vector<std::pair<std::string, std::string>> query;
        const char* full;
    } cases[] = {
        {"http://h/p", {}, "http://h/p"},
        {"http://h/p?x=1", {}, "http://h/p?x=1"},
        {"http://h/p", {{"b", "2"}, {"a", "1"}}, "http://h/p?b=2&a=1"},
        {"http://h/p?x=1", {{"a", "1"}}, "http://h/p?x=1&a=1"},
        {"http://h/p?", {{"a", "1"}}, "http://h/p?a=1"},
        {"http://h/p#top", {{"a", "1"}}, "http://h/p?a=1#top"},
        {"http://h/p", {{"k y", "a&b=c+d#e/\xc3\xa9"}}, "http://h/p?k%20y=a%26b%3Dc%2Bd%23e%2F%C3%A9"},
    };
    for (const Case& c : cases) {
        HTTPRequest request = HTTPRequest::get(c.url);
        request.query = c.query;
        EXPECT_EQ(request.fullURL(), c.full);
    }
}

// The body must be the compact serialization, with no spaces after colons or commas.
TEST(HTTPRequest, PostJSONIsCompactWithTheJsonContentType) {
    HTTPRequest request = HTTPRequest::postJSON("http://h/", {{"details", {{"API", "fn"}}}});
    EXPECT_EQ(request.method, HTTPMethod::post);
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(std::string(request.body.begin(), request.body.end()), R"({"details":{"API":"fn"}})");
}

// add keeps an earlier field of the same name, so value returns the first one added; set then
// leaves a single field under that name, whatever case each field was added with.
TEST(HTTPHeaders, NamesCompareCaseInsensitivelyAndSetReplacesEveryField) {
    HTTPHeaders headers{{"Accept", "a"}};
    headers.add("ACCEPT", "b");
    EXPECT_EQ(headers.value("accept"), "a");
    headers.set("accept", "c");
    EXPECT_EQ(headers.fields().size(), 1u);
    EXPECT_EQ(headers.value("Accept"), "c");
    // A name never added gives nullopt, not an empty string.
    EXPECT_EQ(headers.value("Missing"), std::nullopt);
}

}  // namespace
}  // namespace platform::net
