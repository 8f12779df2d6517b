// Look-alike senders against the rule that only the main frame of one of the app's own pages may
// send page commands and messages: a table of URLs that must not pass for the app's pages, beside a
// few that must, and the frame and redirect cases of each page the app trusts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/WKFrameInfo.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/CommittedPageTrust.h"
#include "Pravix/Shell/AppConfig.h"
#include "tests/support/TempDir.h"

namespace pravix {
namespace {

namespace fs = std::filesystem;
using platform::foundation::Bundle;
using platform::foundation::URL;

// A resources folder named as in real runs, with look-alikes around it: a sibling with a longer
// name, a copy elsewhere, and symbolic links into and out of it.
class HostileSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(resources / "Pages" / "home.html");
        write(resources / "Pages" / "sub" / "deep.html");
        write(root / "outside.html");
        write(root / "elsewhere" / "x.html");
        write(root / "Resources-evil" / "Pages" / "home.html");
        write(root / "ResourcesCopy" / "Pages" / "home.html");
        fs::create_symlink(root / "outside.html", resources / "Pages" / "outside-link.html");
        fs::create_directory_symlink(root / "elsewhere", resources / "Linked");
        fs::create_symlink(resources / "Pages" / "home.html", root / "inside-link.html");
        fs::create_directory_symlink(resources, root / "ResourcesLink");
        Bundle::configureMain("com.dovrel.tessaly", resources);
        AppConfig config;
        config.bridgeHost = "bridge.example";
        setAppConfig(config);
    }
    void TearDown() override {
        setAppConfig(AppConfig{});
        Bundle::configureMain(std::nullopt, {});
    }

    static void write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<html></html>";
    }
    static std::string file(const fs::path& path) { return URL::fileURLWithPath(path).absoluteString(); }
    // The absolute path text of `path` with no escaping, for spelling tricks in the URL itself.
    static std::string raw(const fs::path& path) { return "file://" + path.string(); }

    test::TempDir temp;
    const fs::path root = fs::canonical(temp.path());
    const fs::path resources = root / "Resources";
};

struct SenderCase {
    std::string page;
    std::string why;
};

TEST_F(HostileSendersTest, LookAlikesOfTheAppsPagesNeverPassForThem) {
    const std::string home = file(resources / "Pages" / "home.html");
    const std::string resourcesPath = resources.string();
    const std::vector<SenderCase> hostile = {
        // Ports
        {"https://bridge.example:8443/", "another port"},
        {"https://bridge.example:9443/give-token", "another port"},
        {"https://bridge.example:80/", "the http port"},
        {"https://bridge.example:0/", "port zero"},
        {"https://bridge.example:4430/", "a port that starts like 443"},
        {"https://bridge.example:0443/", "443 written with a leading zero"},
        {"https://bridge.example:65535/", "the highest port"},
        {"https://bridge.example:/", "an empty port"},
        // User information
        {"https://user@bridge.example/", "a user name"},
        {"https://user:secret@bridge.example/", "a user and password"},
        {"https://bridge.example@evil.example/", "the bridge host as user name"},
        {"https://bridge.example:443@evil.example/", "the bridge authority as user information"},
        {"https://evil.example%40bridge.example/", "an escaped at sign"},
        // Other hosts that look alike
        {"https://www.bridge.example/", "a subdomain"},
        {"https://bridge.example.evil.example/", "the bridge host as a subdomain of another"},
        {"https://evilbridge.example/", "a longer host that ends alike"},
        {"https://bridge.exampl/", "a shorter host"},
        {"https://bridge-example/", "a dash for the dot"},
        {"https://bridge.example./", "a trailing dot"},
        {"https://bridge.example.:443/", "a trailing dot with the port"},
        {"https://bridge..example/", "an empty label"},
        {"https://127.0.0.1/", "an address instead of the name"},
        // The bridge host elsewhere in the URL
        {"https://evil.example/bridge.example/", "in the path"},
        {"https://evil.example/?host=bridge.example", "in the query"},
        {"https://evil.example/#bridge.example", "in the fragment"},
        {"https://evil.example/https://bridge.example/", "a whole bridge URL in the path"},
        // Encodings
        {"https://%62ridge.example/", "a percent-escaped letter in the host"},
        {"https://bridge%2Eexample/", "a percent-escaped dot"},
        {"https://bridge.example%3A443/", "a percent-escaped port colon"},
        {"https://xn--bridg-e7a.example/", "an IDN host in punycode"},
        {"https://bridge\xE3\x80\x82" "example/", "an ideographic full stop"},
        {"https://bridg\xD0\xB5.example/", "a Cyrillic letter"},
        {"https://BRIDGE.EXAMPLE\xE2\x80\x8B/", "a zero-width space"},
        // Schemes
        {"http://bridge.example/", "plain http"},
        {"http://bridge.example:443/", "plain http on port 443"},
        {"wss://bridge.example/", "web sockets"},
        {"ftp://bridge.example/", "ftp"},
        {"blob:https://bridge.example/0b8d3d4c", "a blob of the bridge origin"},
        {"data:text/html,bridge.example", "a data URL"},
        {"javascript:alert(1)//bridge.example", "a javascript URL"},
        {"about:blank", "a blank page"},
        {"view-source:https://bridge.example/", "view-source"},
        {"https:bridge.example/", "https without slashes"},
        {"https:/bridge.example/", "https with one slash"},
        {"file://bridge.example" + resourcesPath + "/Pages/home.html", "a file URL on the bridge host"},
        // File URLs around the resources folder
        {"file:///etc/passwd", "a system file"},
        {file(root / "outside.html"), "a file beside the resources folder"},
        {raw(resources / "Pages" / ".." / ".." / "outside.html"), "dot segments out of the folder"},
        {raw(resources) + "/Pages/%2e%2e/%2E%2E/outside.html", "escaped dot segments"},
        {raw(resources) + "%2FPages/home.html", "an escaped slash"},
        {raw(resources) + "/Pages/home.html%00.txt", "an escaped NUL"},
        {file(root / "Resources-evil" / "Pages" / "home.html"), "a sibling whose name starts alike"},
        {file(root / "ResourcesCopy" / "Pages" / "home.html"), "a copy of the pages elsewhere"},
        {file(resources), "the folder itself"},
        {file(resources) + "/", "the folder with a final slash"},
        {"file://otherhost" + URL::fileURLWithPath(resources / "Pages" / "home.html").path(), "another file host"},
        {file(resources / "Pages" / "outside-link.html"), "a link inside that points outside"},
        {file(resources / "Linked" / "x.html"), "a linked folder inside that points outside"},
        {file(root / "inside-link.html"), "a link outside that points at a page inside"},
        {file(root / "ResourcesLink" / "Pages" / "home.html"), "a link outside to the whole folder"},
        {"file:Pages/home.html", "a relative file URL"},
        {"FILE://evil.example/Pages/home.html", "an upper-case scheme with a host"},
    };
    const std::vector<SenderCase> trusted = {
        {"https://bridge.example/", "the bridge host"},
        {"https://bridge.example", "the bridge host without a path"},
        {"https://bridge.example:443/page", "the default port written out"},
        {"https://BRIDGE.Example/page", "the host in another case"},
        {"HTTPS://bridge.example/page", "the scheme in another case"},
        {"https://bridge.example/wellness/terms.php?x=1#top", "a query and a fragment"},
        {home, "a page of the resources"},
        {home + "?appname=x#plan", "with its query and fragment"},
        {file(resources / "Pages" / "sub" / "deep.html"), "a page in a subfolder"},
        {"file://localhost" + URL::fileURLWithPath(resources / "Pages" / "home.html").path(), "the local host"},
    };
    ASSERT_GE(hostile.size(), 50u);
    for (const auto& c : hostile) {
        EXPECT_FALSE(isTrustedCommandSender(URL::fromString(c.page))) << c.why << ": " << c.page;
        EXPECT_FALSE(CommandSender::mainFrameOf(URL::fromString(c.page)).mayCommand()) << c.why;
    }
    for (const auto& c : trusted) {
        EXPECT_TRUE(isTrustedCommandSender(URL::fromString(c.page))) << c.why << ": " << c.page;
    }
}

TEST_F(HostileSendersTest, AResourcesFolderNamedThroughALinkTrustsItsPagesEitherWay) {
    Bundle::configureMain("com.dovrel.tessaly", root / "ResourcesLink");
    EXPECT_TRUE(isTrustedCommandSender(URL::fromString(file(root / "ResourcesLink" / "Pages" / "home.html"))));
    EXPECT_TRUE(isTrustedCommandSender(URL::fromString(file(resources / "Pages" / "home.html"))));
    EXPECT_FALSE(isTrustedCommandSender(URL::fromString(file(root / "ResourcesLink" / "Pages" / "outside-link.html"))));
    EXPECT_FALSE(isTrustedCommandSender(URL::fromString(file(root / "inside-link.html"))));
}

TEST_F(HostileSendersTest, AFrameInsideAnAppPageOrARedirectNeverSendsForIt) {
    CommittedPageTrust trust;
    for (const std::string& page : {file(resources / "Pages" / "home.html"), std::string("https://bridge.example/")}) {
        SCOPED_TRACE(page);
        trust.pageCommitted(URL::fromString(page));
        const platform::webkit::WKFrameInfo main{true, platform::webkit::URLRequest(URL::fromString(page))};
        const platform::webkit::WKFrameInfo inner{false, platform::webkit::URLRequest(URL::fromString(page))};
        EXPECT_TRUE(trust.senderOf(main).mayCommand());
        const CommandSender frame = trust.senderOf(inner);
        EXPECT_FALSE(frame.mayCommand());
        EXPECT_EQ(frame.description(), "a frame inside the page: " + page);
        const CommandSender redirect = trust.senderOf(main, true);
        EXPECT_FALSE(redirect.mayCommand());
        EXPECT_EQ(redirect.description(), "a server's redirect");
    }
}

TEST_F(HostileSendersTest, ThePageIsJudgedOncePerCommitAndAgainAtTheNext) {
    // A page reached through a link inside the resources; the link then comes to point outside.
    fs::create_symlink(resources / "Pages" / "home.html", resources / "Pages" / "moving.html");
    const auto page = URL::fromString(file(resources / "Pages" / "moving.html"));
    const platform::webkit::WKFrameInfo main{true, platform::webkit::URLRequest(page)};
    CommittedPageTrust trust;
    trust.pageCommitted(page);
    EXPECT_TRUE(trust.committedPageIsTrusted());

    fs::remove(resources / "Pages" / "moving.html");
    fs::create_symlink(root / "outside.html", resources / "Pages" / "moving.html");
    EXPECT_TRUE(trust.senderOf(main).mayCommand()) << "the document that committed is the app's";

    trust.pageCommitted(page);  // the same URL committed again now shows the outside file
    EXPECT_FALSE(trust.committedPageIsTrusted());
    EXPECT_FALSE(trust.senderOf(main).mayCommand());
    EXPECT_EQ(trust.senderOf(main).description(), "a page that is not the app's: " + page->absoluteString());
}

TEST_F(HostileSendersTest, NothingIsTrustedBeforeAnyCommitOrWithoutAPage) {
    CommittedPageTrust trust;
    EXPECT_FALSE(trust.committedPageIsTrusted());
    EXPECT_FALSE(trust.senderOf(platform::webkit::WKFrameInfo{}).mayCommand());
    EXPECT_EQ(trust.senderOf(platform::webkit::WKFrameInfo{}).description(), "a page that is not the app's: (no page)");
    // A main frame that reports no URL shows the web view's page.
    EXPECT_TRUE(trust.senderOf(platform::webkit::WKFrameInfo{}, false, URL::fromString("https://bridge.example/"))
                    .mayCommand());
    trust.pageCommitted(std::nullopt);
    EXPECT_FALSE(trust.committedPageIsTrusted());
}

}  // namespace
}  // namespace pravix
