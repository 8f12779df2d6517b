// The app's own window for a sign-in page, on a desktop without a browser: closed by the person
// it cancels the sign-in; taken away by the sign-in or closing itself after the redirect it does not.
#include "DesktopTestSupport.h"

#include "Desktop/SignInBrowser.h"
#include "Platform/Net/TestServer.h"

#include <gtk/gtk.h>

namespace pravix::desktop::test {
namespace {

using platform::net::TestResponse;
using platform::openidconnect::PageCloser;

class SignInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("/authorize",
            TestResponse::text(200, "<title>Sign in with Test</title><p>Who are you?</p>", "text/html"));
        server.route("/callback",
            TestResponse::text(200, "<title>Signed in</title><p>Back to the app.</p>", "text/html"));
    }

    // Shows `url` in the app's own window and waits until the window has the page's title.
    void show(const std::string& url, const std::string& title)
    {
        close = SignInBrowser::showInOwnWindow({url, [this] { ++dismissals; }}, nullptr, [this](GtkWindow* shown) {
            window = shown;
            g_object_weak_ref(
                G_OBJECT(shown), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &gone);
        });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return gone || gtk_window_get_title(window) == title; }))
            << "title: " << gtk_window_get_title(window);
    }

    platform::net::TestServer server;
    GtkWindow* window = nullptr;
    bool gone = false;
    int dismissals = 0;
    PageCloser close;
};

TEST_F(SignInWindowTest, ClosedByThePersonItCancelsTheSignInOnce)
{
    show(server.url("/authorize?state=s"), "Sign in with Test");
    gtk_window_close(window);  // as the window's close button does
    ASSERT_TRUE(waitFor([&] { return gone; }));
    EXPECT_EQ(dismissals, 1);
    close();  // the cancelled sign-in then takes its page away: nothing is left to do
    settle(0.2);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(SignInWindowTest, TakenAwayByTheSignInItClosesWithoutCancelling)
{
    show(server.url("/authorize?state=s"), "Sign in with Test");
    close();
    ASSERT_TRUE(waitFor([&] { return gone; }));
    EXPECT_EQ(dismissals, 0);
    close();
}

TEST_F(SignInWindowTest, BackAtTheAppsRedirectItClosesItselfWithoutCancelling)
{
    show(server.url("/callback?code=c&state=s"), "Signed in");
    ASSERT_TRUE(waitFor([&] { return gone; }, 10)) << "the window stays open after the sign-in came back";
    EXPECT_EQ(dismissals, 0);
    close();
    EXPECT_EQ(dismissals, 0);
}

}  // namespace
}  // namespace pravix::desktop::test
