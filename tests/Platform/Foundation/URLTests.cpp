/*
 * Tests URL and URLComponents against tables of texts. Both parsers must agree on which texts
 * follow the URL grammar, and an accepted text is kept exactly as written. Accessors decode the
 * path but return the query raw, and relative texts resolve against a base URL that the result
 * keeps. fileURLWithPath escapes a path and path() gives it back, and URLComponents reads and
 * writes query items.
 */
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLComponents.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {
namespace {

struct ParseCase {
    std::string text;
    bool parses;
};

class URLParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(URLParseTest, AcceptsOnlyTheURLGrammar) {
    auto url = URL::fromString(GetParam().text);
    EXPECT_EQ(url.has_value(), GetParam().parses) << GetParam().text;
    EXPECT_EQ(URLComponents::fromString(GetParam().text).has_value(), GetParam().parses) << GetParam().text;
    if (url) {
        EXPECT_EQ(url->absoluteString(), GetParam().text);  // kept as written
    }
}

// Spaces, tabs, bytes above ASCII, braces, quotes, "|", "\", "^", "`", angle brackets and square
// brackets outside a host are refused. So are a second "#", bad escapes, a port that is not digits
// or is too large such as 99999, and a scheme that starts with a digit. An empty port is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, URLParseTest,
    ::testing::Values(ParseCase{"https://example.com/a/b?x=1&y=a/b?c#frag", true},
                      ParseCase{"file:///tmp/a%20b.html", true}, ParseCase{"?q=1", true}, ParseCase{"#plan", true},
                      ParseCase{"page.html", true}, ParseCase{"../x/./y", true}, ParseCase{"//host/p", true},
                      ParseCase{"mailto:someone@example.com", true}, ParseCase{"http://[::1]:8080/", true},
                      ParseCase{"http://user:pw@h:/p", true}, ParseCase{"itms-apps://apps.apple.com/x", true},
                      ParseCase{"http://h/%7e%41", true}, ParseCase{"http://h/!$&'()*+,;=:@", true},
                      ParseCase{"", false}, ParseCase{"a b", false}, ParseCase{"http://h/a b", false},
                      ParseCase{"http://h/a?b c", false}, ParseCase{"http://h/\xC3\xA9", false},
                      ParseCase{"http://h/{\"model\":1}", false}, ParseCase{"http://h/a|b", false},
                      ParseCase{"http://h/a\\b", false}, ParseCase{"http://h/^`", false},
                      ParseCase{"http://h/<x>", false}, ParseCase{"a#b#c", false}, ParseCase{"http://h/%zz", false},
                      ParseCase{"http://h/%4", false}, ParseCase{"http://h/a%", false},
                      ParseCase{"http://h:80a/", false}, ParseCase{"http://h:99999/", false},
                      ParseCase{"1http://h", false}, ParseCase{"http://h/[x]", false},
                      ParseCase{"http://h/a\tb", false}, ParseCase{"http://[::1/", false}),
    pravix::test::numberedBy([](const ParseCase& c) { return (c.parses ? "accepts " : "refuses ") + c.text; }));

struct ComponentsCase {
    std::string text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    std::vector<std::string> pathComponents;
};

class URLComponentsTest : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(URLComponentsTest, SplitsLikeThePlatform) {
    const auto& c = GetParam();
    auto url = URL::fromString(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->query(), c.query) << c.text;
    EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    // pathComponents starts with "/" for an absolute path, drops the empty parts from "//" and
    // adds nothing for a trailing slash.
    EXPECT_EQ(url->pathComponents(), c.pathComponents) << c.text;
    EXPECT_EQ(url->lastPathComponent(), c.pathComponents.empty() ? "" : c.pathComponents.back()) << c.text;
}

// path() decodes "b%20c" to "b c" and drops the trailing slash, while the query keeps "%41"
// encoded; the host escape "%2D" is decoded too.
INSTANTIATE_TEST_SUITE_P(
    Table, URLComponentsTest,
    ::testing::Values(
        ComponentsCase{"https://Example.com:8443/a/b%20c/?x=1&y=%41#top", "https", "Example.com", 8443, "/a/b c",
                       "x=1&y=%41", "top", {"/", "a", "b c"}},
        ComponentsCase{"file:///", "file", "", std::nullopt, "/", std::nullopt, std::nullopt, {"/"}},
        ComponentsCase{"file:///app//Pages/home.html?", "file", "", std::nullopt, "/app//Pages/home.html", "",
                       std::nullopt, {"/", "app", "Pages", "home.html"}},
        ComponentsCase{"http://h", "http", "h", std::nullopt, "", std::nullopt, std::nullopt, {}},
        ComponentsCase{"http://h#", "http", "h", std::nullopt, "", std::nullopt, "", {}},
        ComponentsCase{"mailto:x@y", "mailto", std::nullopt, std::nullopt, "x@y", std::nullopt, std::nullopt,
                       {"x@y"}},
        ComponentsCase{"http://h%2Dx/", "http", "h-x", std::nullopt, "/", std::nullopt, std::nullopt, {"/"}}),
    pravix::test::numberedBy([](const ComponentsCase& c) { return c.text; }));

struct ResolveCase {
    std::string base;
    std::string reference;
    std::string absolute;
};

class URLResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(URLResolveTest, ResolvesAgainstTheBase) {
    auto base = URL::fromString(GetParam().base);
    ASSERT_TRUE(base);
    auto url = URL::fromString(GetParam().reference, *base);
    ASSERT_TRUE(url) << GetParam().reference;
    EXPECT_EQ(url->absoluteString(), GetParam().absolute) << GetParam().reference;
    // relativeString returns the reference exactly as given, not the resolved text.
    EXPECT_EQ(url->relativeString(), GetParam().reference);
}

constexpr const char* kRfcBase = "http://a/b/c/d;p?q";
constexpr const char* kPage = "file:///opt/pravix/Resources/Pages/home.html";

INSTANTIATE_TEST_SUITE_P(
    Table, URLResolveTest,
    ::testing::Values(
        // RFC 3986 section 5.4.
        ResolveCase{kRfcBase, "g", "http://a/b/c/g"}, ResolveCase{kRfcBase, "./g", "http://a/b/c/g"},
        ResolveCase{kRfcBase, "g/", "http://a/b/c/g/"}, ResolveCase{kRfcBase, "/g", "http://a/g"},
        ResolveCase{kRfcBase, "//g", "http://g"}, ResolveCase{kRfcBase, "?y", "http://a/b/c/d;p?y"},
        ResolveCase{kRfcBase, "g?y", "http://a/b/c/g?y"}, ResolveCase{kRfcBase, "#s", "http://a/b/c/d;p?q#s"},
        ResolveCase{kRfcBase, ".", "http://a/b/c/"}, ResolveCase{kRfcBase, "..", "http://a/b/"},
        ResolveCase{kRfcBase, "../g", "http://a/b/g"}, ResolveCase{kRfcBase, "../../../g", "http://a/g"},
        ResolveCase{kRfcBase, "/./g", "http://a/g"}, ResolveCase{kRfcBase, "g;x=1/../y", "http://a/b/c/y"},
        ResolveCase{kRfcBase, "https://other/x", "https://other/x"},
        // How the app forms its pages' URLs.
        ResolveCase{kPage, "?appname=x&lang=en", std::string(kPage) + "?appname=x&lang=en"},
        ResolveCase{kPage, "?a=%20b&pageType=plan#plan", std::string(kPage) + "?a=%20b&pageType=plan#plan"},
        ResolveCase{kPage, "#top", std::string(kPage) + "#top"},
        ResolveCase{kPage, "detail.html", "file:///opt/pravix/Resources/Pages/detail.html"},
        ResolveCase{std::string(kPage) + "?old=1", "#f", std::string(kPage) + "?old=1#f"},
        ResolveCase{std::string(kPage) + "?old=1", "?new=2", std::string(kPage) + "?new=2"}),
    pravix::test::numberedBy([](const ResolveCase& c) { return c.reference; }));

// A resolved URL keeps its base: description shows the reference, " -- " and the base, while
// absoluteURL holds the merged text with no base. Path and query come from the merged form.
TEST(URLTest, ResolvedURLsKeepTheirBase) {
    auto base = URL::fromString(kPage);
    ASSERT_TRUE(base);
    auto url = URL::fromString("?q=1", *base);
    ASSERT_TRUE(url);
    ASSERT_TRUE(url->baseURL());
    EXPECT_EQ(url->baseURL()->absoluteString(), kPage);
    EXPECT_EQ(url->description(), std::string("?q=1 -- ") + kPage);
    EXPECT_EQ(url->absoluteURL().description(), std::string(kPage) + "?q=1");
    EXPECT_FALSE(url->absoluteURL().baseURL());
    EXPECT_EQ(url->path(), "/opt/pravix/Resources/Pages/home.html");
    EXPECT_EQ(url->query(), "q=1");
    EXPECT_TRUE(url->isFileURL());
    // An absolute text does not keep the base.
    EXPECT_FALSE(URL::fromString("http://x/", *base)->baseURL());
    // A relative text that is not a URL fails with a base too.
    EXPECT_FALSE(URL::fromString("?a b", *base));
}

// fileURLWithPath escapes the space, "#", "?" and bytes above ASCII so they stay part of the path,
// and path() decodes them back. A directory flag adds a trailing slash that path() leaves out.
TEST(URLTest, FileURLsEncodeThePathAndDecodeItBack) {
    auto url = URL::fileURLWithPath("/tmp/My Pages/a#1?\xC3\xA9.html");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Pages/a%231%3F%C3%A9.html");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), "/tmp/My Pages/a#1?\xC3\xA9.html");
    EXPECT_EQ(url.lastPathComponent(), "a#1?\xC3\xA9.html");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).path(), "/tmp/dir");

    auto relative = URL::fileURLWithPath("x.html");
    EXPECT_TRUE(relative.absoluteString().starts_with("file:///"));
    EXPECT_EQ(relative.lastPathComponent(), "x.html");
    EXPECT_FALSE(URL::fromString("http://h/x")->isFileURL());
}

TEST(URLComponentsTest, ReadsAndWritesQueryItems) {
    auto components = URLComponents::fromString("https://h/create/%7B%22model%22%3A%22x%22%7D?a=1&b=&c&d=%2B+&=v#f");
    ASSERT_TRUE(components);
    EXPECT_EQ(components->path(), "/create/{\"model\":\"x\"}");
    EXPECT_EQ(components->percentEncodedPath(), "/create/%7B%22model%22%3A%22x%22%7D");
    EXPECT_EQ(components->fragment(), "f");
    auto items = components->queryItems();
    ASSERT_TRUE(items);
    // "b=" gives an empty value and "c" a nullopt value. "+" stays "+" rather than a space while
    // "%2B" decodes to "+", so "d=%2B+" reads as "++", and "=v" has an empty name.
    std::vector<URLQueryItem> expected = {{"a", "1"}, {"b", ""}, {"c", std::nullopt}, {"d", "++"}, {"", "v"}};
    EXPECT_EQ(*items, expected);

    // Writing escapes "&", "=" and the space inside a value so it cannot split the query, keeps
    // "+", "/" and "?", and writes a nullopt value as a bare name.
    components->setQueryItems(std::vector<URLQueryItem>{{"q", "a&b=c d+/?"}, {"flag", std::nullopt}});
    EXPECT_EQ(components->percentEncodedQuery(), "q=a%26b%3Dc%20d+/?&flag");
    EXPECT_EQ(components->string(), "https://h/create/%7B%22model%22%3A%22x%22%7D?q=a%26b%3Dc%20d+/?&flag#f");
    ASSERT_TRUE(components->url());
    EXPECT_EQ(components->url()->query(), "q=a%26b%3Dc%20d+/?&flag");

    // Setting nullopt removes the whole query, "?" included.
    components->setQueryItems(std::nullopt);
    EXPECT_FALSE(components->queryItems());
    EXPECT_EQ(components->string(), "https://h/create/%7B%22model%22%3A%22x%22%7D#f");
}

TEST(URLComponentsTest, TakesTheURLWithOrWithoutItsBase) {
    auto base = URL::fromString("file:///p/home.html?x=1");
    auto url = URL::fromString("other.html?y=2", *base);
    ASSERT_TRUE(url);
    // With false only the relative text's own parts are taken, so there is no scheme. With true
    // the parts come from the resolved URL, where the reference's query replaces the base's
    // "?x=1".
    auto own = URLComponents::fromURL(*url, false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->scheme(), std::nullopt);
    EXPECT_EQ(own->path(), "other.html");
    auto resolved = URLComponents::fromURL(*url, true);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->string(), "file:///p/other.html?y=2");
    EXPECT_EQ(resolved->host(), "");
    EXPECT_EQ(URLComponents::fromString("http://h:8080/a")->port(), 8080);
}

}  // namespace
}  // namespace platform::foundation
