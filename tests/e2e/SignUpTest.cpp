// The onboarding page's sign-up buttons in the real app, against the endpoint stand-in as the
// OpenID provider of both sign-ins (told in advance who approves, so the app follows the sign-in
// page itself).
#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/DesktopUser.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

constexpr const char* variant = "com.dovrel.tessaly";
constexpr const char* written = "Document successfully written!";

class SignUp : public ::testing::Test {
protected:
    void SetUp() override {
        const json user = {{"name", "Ada Lovelace"}, {"email", "ada@example.org"}, {"picture", 2}};
        ASSERT_TRUE(session.startEndpoints({"--sign-in-as", user.dump()})) << session.problem();
        // The language is chosen, the onboarding not yet answered: the onboarding page shows.
        session.seedFirstRunAnswers(variant, /*onboardingToo=*/false);
    }

    std::optional<platform::firebase::DocumentData> profile() {
        platform::firebase::SqliteDocumentStore store(
            platform::firebase::Firestore::embeddedFile(session.dataDirectory()));
        return store.read({std::string("apps/") + variant + "/users", "ada@example.org"}).data;
    }

    std::size_t reportsNamed(const std::string& name) {
        std::size_t count = 0;
        for (const auto& report : session.reports()) {
            count += report.name == name ? 1 : 0;
        }
        return count;
    }

    AppSession session;
};

TEST_F(SignUp, GoogleStoresTheUserAndWritesTheProfile) {
    session.setPlan({{"onboarding", json::array({{{"click", "googleSignup"}}})}});
    ASSERT_TRUE(session.launch(variant)) << session.problem();
    ASSERT_TRUE(session.waitForLine(written, 0, patience)) << session.transcript();
    session.stopApp();

    platform::foundation::UserDefaults defaults(session.dataDirectory(), variant);
    const std::string googleId = defaults.stringForKey("googleUserId").value_or("");
    EXPECT_EQ(googleId.size(), 21u) << googleId;
    EXPECT_EQ(defaults.stringForKey("userName"), "Ada Lovelace");
    EXPECT_EQ(defaults.stringForKey("userEmail"), "ada@example.org");
    const auto document = profile();
    ASSERT_TRUE(document) << session.transcript();
    EXPECT_EQ(document->at("userName"), platform::foundation::PropertyList("Ada Lovelace"));
    EXPECT_EQ(document->at("userEmail"), platform::foundation::PropertyList("ada@example.org"));
    EXPECT_EQ(document->at("uniqueId_g"), platform::foundation::PropertyList(googleId));
    const auto image = document->at("userImage").asString().value_or("");
    EXPECT_NE(image.find("/images/sample-2.png?sz=200"), std::string::npos) << image;
}

TEST_F(SignUp, AppleClicksTheLaunchButtonOnceAndTheNextPageQueryCarriesTheUserId) {
    session.setPlan({{"onboarding", json::array({{{"click", "appleSignup"}},
                                                 {{"waitFor", "launchScreenBtn"}, {"timeout", 60000}}})}});
    ASSERT_TRUE(session.launch(variant)) << session.problem();
    ASSERT_TRUE(session.waitForReport("planDone", 0, patience)) << session.transcript();
    ASSERT_TRUE(session.waitForLine(written, 0, patience)) << session.transcript();
    EXPECT_EQ(reportsNamed("launchScreenBtn"), 1u) << session.transcript();
    session.stopApp();

    platform::foundation::UserDefaults defaults(session.dataDirectory(), variant);
    const std::string appleId = defaults.stringForKey("appleUserId").value_or("");
    ASSERT_FALSE(appleId.empty());
    const auto document = profile();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->at("uniqueId"), platform::foundation::PropertyList(appleId));

    // The next launch loads the onboarding page again, now with the user's id in its query.
    session.setPlan(json::object());
    ASSERT_TRUE(session.launch(variant)) << session.problem();
    const auto loaded = session.waitForReport("loaded", 0, patience);
    ASSERT_TRUE(loaded) << session.transcript();
    const std::string search = loaded->detail.value("search", "");
    EXPECT_NE(search.find("uid=" + appleId), std::string::npos) << search;
}

}  // namespace
}  // namespace pravix::e2e

namespace pravix::e2e {
namespace {

// Without the switch that lets the app follow the sign-in page itself: the page opens in the sign-in
// window (no browser here), and a person types who they are and approves, as on the provider's page.
struct ProviderCase {
    const char* name;
    const char* provider;  // the stand-in's path of the provider
    const char* button;  // the onboarding page's sign-up button
    const char* title;   // the sign-in window's title
    const char* idKey;   // where the app keeps the provider's user id
};

void PrintTo(const ProviderCase& c, std::ostream* out) { *out << c.name; }

const ProviderCase providerCases[] = {
    {"Apple", "apple", "appleSignup", "Sign in with Apple", "appleUserId"},
    {"Google", "google", "googleSignup", "Sign in with Google", "googleUserId"},
};

class SignUpWindow : public ::testing::TestWithParam<ProviderCase> {
protected:
    // A text field of the stand-in's sign-in page (both providers'), in window points.
    struct Field {
        int x, y, width, height;
    };
    static constexpr Field nameField{30, 171, 420, 38};
    static constexpr Field emailField{30, 241, 420, 38};

    // As a person fills a field: clicks into it, types, and looks that the text shows before going
    // on; when it does not show, clicks and types it again over whatever came (a busy machine can
    // take the keys elsewhere; seen once in a run of the whole suite on two cores).
    static bool fill(DesktopUser& person, const Field& field, const std::string& text) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            person.focus();
            person.click(field.x + field.width / 2, field.y + field.height / 2);
            person.key("ctrl+a");
            const WindowPicture before = person.picture();
            person.type(text);
            // Typed text covers far more points than the blinking caret; the field has settled when
            // five pictures in a row show the same text.
            const auto changed = [&](const WindowPicture& a, const WindowPicture& b, int atLeast) {
                return a.differingPoints(b, field.x + 6, field.y + 6, field.width - 12, field.height - 12) >= atLeast;
            };
            WindowPicture previous;
            int steady = 0;
            const WindowPicture after = person.waitForPicture([&](const WindowPicture& shown) {
                steady = !previous.empty() && !changed(shown, previous, 24) ? steady + 1 : 0;
                previous = shown;
                return steady >= 5 && changed(shown, before, 60);
            });
            if (steady >= 5 && changed(after, before, 60)) {
                return true;
            }
        }
        return false;
    }

    AppSession session;
};

TEST_P(SignUpWindow, APersonTypesANameAndAnEmailAndApproves) {
    const ProviderCase& want = GetParam();
    ASSERT_TRUE(session.startEndpoints()) << session.problem();
    session.seedFirstRunAnswers(variant, /*onboardingToo=*/false);
    session.setPlan({{"onboarding", json::array({{{"click", want.button}}})}});
    ASSERT_TRUE(session.launch(variant)) << session.problem();

    DesktopUser person;
    ASSERT_TRUE(person.findWindow(want.title)) << "no sign-in window\n" << session.transcript();
    // The window is there before its page: a person waits until the form is drawn and stays put.
    ASSERT_TRUE(session.waitForEndpointLine(std::string("GET /oidc/") + want.provider + "/authorize"))
        << session.transcript();
    WindowPicture previous;
    const WindowPicture drawn = person.waitForPicture([&](const WindowPicture& p) {
        const bool settled = !p.empty() && !p.uniform() && p.sameAs(previous);
        previous = p;
        return settled;
    });
    ASSERT_FALSE(drawn.uniform()) << "the sign-in page was never drawn\n" << session.transcript();
    // The name, the e-mail, each typed into its field and seen there before going on; Return
    // approves.
    ASSERT_TRUE(fill(person, nameField, "Grace Hopper")) << "the name never showed in its field\n" << session.transcript();
    ASSERT_TRUE(fill(person, emailField, "grace@example.org")) << "the e-mail never showed in its field\n" << session.transcript();
    const WindowPicture filled = person.picture();
    filled.save(DesktopUser::picturesFolder() / (std::string("SignUpWindow.") + want.name + "-filled.png"));
    person.key("Return");

    ASSERT_TRUE(session.waitForLine(written, 0, patience)) << session.transcript();
    session.stopApp();
    platform::foundation::UserDefaults defaults(session.dataDirectory(), variant);
    EXPECT_FALSE(defaults.stringForKey(want.idKey).value_or("").empty()) << session.transcript();
    platform::firebase::SqliteDocumentStore store(platform::firebase::Firestore::embeddedFile(session.dataDirectory()));
    const auto document = store.read({std::string("apps/") + variant + "/users", "grace@example.org"}).data;
    ASSERT_TRUE(document) << session.transcript();
    EXPECT_EQ(document->at("userEmail"), platform::foundation::PropertyList("grace@example.org"));
}

INSTANTIATE_TEST_SUITE_P(Providers, SignUpWindow, ::testing::ValuesIn(providerCases),
                         [](const ::testing::TestParamInfo<ProviderCase>& param) { return param.param.name; });

}  // namespace
}  // namespace pravix::e2e
