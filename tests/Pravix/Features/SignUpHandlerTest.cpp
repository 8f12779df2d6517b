// Sign-up with Apple and Google from the preference screen, through the sign-in stand-ins and a
// local provider, down to user defaults, the profile document and the page's launch-screen button.
#include "Pravix/Features/SignUpHandler.h"

#include <condition_variable>
#include <mutex>

#include "Platform/AuthenticationServices/ASAuthorizationAppleIDProvider.h"
#include "Platform/Dispatch/SerialQueue.h"
#include "Platform/Firebase/PostgresDocumentStore.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Pravix/Shell/PageQuery.h"
#include "tests/Pravix/Features/SignUpHandlerTestFixture.h"

namespace pravix {
namespace {

namespace firebase = platform::firebase;
using firebase::DocumentData;
using tools::ProviderUser;

// The console line printed after a profile write succeeds; tests that expect a write wait for it
// before reading the document back, because sign-in itself returns as soon as the launch button is
// clicked.
constexpr const char* written = "Document successfully written!";

// An empty subclass of the fixture, so the TEST_F cases and the parameterised suites below share
// one set-up: the onboarding screen shown, both providers local, an empty document store and
// cleared user texts.
class SignUpHandlerTest : public test::SignUpFixture {};

// One Apple credential and what sign-in must leave behind. As used below, the ProviderUser fields
// carry the name second, the e-mail third, the picture fourth and the credential state fifth.
struct AppleCase {
    const char* name;
    ProviderUser user;
    // The name text is the given name, a space, then the family name. So "Ada" alone gives "Ada ",
    // and no name at all gives a single space.
    std::string userName;                  // the module text afterwards
    std::optional<std::string> userEmail;  // likewise
    // How the console renders the optional name components; an absent name prints as "nil".
    const char* fullName;                  // as the console line shows it
    const char* email;
};

// Whether the case has an e-mail decides the path. With one, the profile is written under that
// e-mail. Without one, the handler looks up a document by "uniqueId", and in the empty store it
// finds nothing.
const AppleCase appleCases[] = {
    {"NameAndEmail", {"", "Ada Lovelace", "ada@example.org", "", ""}, "Ada Lovelace", "ada@example.org",
     "Optional(givenName: Ada familyName: Lovelace )", "Optional(\"ada@example.org\")"},
    {"EmailWithoutName", {"", "", "ada@example.org", "", ""}, " ", "ada@example.org", "nil",
     "Optional(\"ada@example.org\")"},
    {"OneWordName", {"", "Ada", "ada@example.org", "", ""}, "Ada ", "ada@example.org", "Optional(givenName: Ada )",
     "Optional(\"ada@example.org\")"},
    {"NeitherNameNorEmail", {"ada", "", "", "", ""}, " ", std::nullopt, "nil", "nil"},
    {"NameWithoutEmail", {"ada", "Ada Lovelace", "", "", ""}, "Ada Lovelace", std::nullopt,
     "Optional(givenName: Ada familyName: Lovelace )", "nil"},
};

class AppleSignInTest : public SignUpHandlerTest, public ::testing::WithParamInterface<AppleCase> {};

TEST_P(AppleSignInTest, TakesTheUserFromTheCredentialAndClicksTheLaunchButtonOnce) {
    const AppleCase& c = GetParam();
    // Approving before sign-in lets the local provider answer without a browser, since the fixture
    // sets no opener.
    providers.apple.approveAutomatically(c.user);
    // The id the provider will issue for this user, derived up front so the expectations can name
    // it.
    const std::string id = providers.apple.subjectFor(c.user);
    signInWithApple();
    // With an e-mail, the write is confirmed by its console line. signInWithApple returns at the
    // click, which comes before the store answers.
    if (c.userEmail) {
        waitFor([&] { return printed(written); });
    }
    // A short run of the main loop, so a late second click or a stray alert would show up in the
    // checks below.
    settle();

    EXPECT_TRUE(printed("User id is " + id + " \n Full Name is " + c.fullName + " \n Email id is " + c.email));
    EXPECT_EQ(appleUserId, id);
    // The Apple id is persisted in user defaults as well as in the in-memory text.
    EXPECT_EQ(stored("appleUserId"), id);
    EXPECT_EQ(userName, c.userName);
    EXPECT_EQ(userEmail, c.userEmail);
    // Apple credentials carry no picture, so the image text stays empty and no "userImage" key is
    // ever written on this path.
    EXPECT_EQ(userImage, std::nullopt);
    EXPECT_FALSE(has("userImage"));
    EXPECT_EQ(clicks(), 1u);
    if (c.userEmail) {
        EXPECT_EQ(stored("userName"), c.userName);
        EXPECT_EQ(stored("userEmail"), c.userEmail);
        // The document id is the e-mail address. The Apple id is stored under "uniqueId", which
        // the lookup path later queries.
        EXPECT_EQ(document(*c.userEmail),
                  (DocumentData{{"userName", c.userName}, {"userEmail", *c.userEmail}, {"uniqueId", id}}));
    } else {
        // Looked up by "uniqueId", found nothing: nothing written.
        EXPECT_FALSE(has("userName"));
        EXPECT_FALSE(has("userEmail"));
        EXPECT_FALSE(printedContaining(" => "));
    }
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(googleUserId);
}

// Each instance is named by its case's name field, for example NameAndEmail.
INSTANTIATE_TEST_SUITE_P(Credentials, AppleSignInTest, ::testing::ValuesIn(appleCases),
                         [](const ::testing::TestParamInfo<AppleCase>& param) { return std::string(param.param.name); });

// Documents seeded before a returning Apple user, who shares neither name nor e-mail, signs in.
// printedDocuments is how many " => [" console lines the lookup prints, one per matching document.
struct QueryCase {
    const char* name;
    std::vector<std::pair<std::string, DocumentData>> documents;  // besides the user's own, by id
    std::optional<std::string> userName;
    std::optional<std::string> userEmail;
    std::optional<std::string> userImage;
    std::size_t printedDocuments;
};

// A marker in the case table. The test swaps it for the real Apple id at seeding, because that id
// exists only once the provider derives it.
const std::string sub = "(the user's id)";

// Each found document overwrites the texts, so the last one stands. A missing or non-string image
// or name gives " ". A document owned by another id is not found, and the texts keep the Apple
// step's values.
const QueryCase queryCases[] = {
    {"NoneFound", {}, " ", std::nullopt, std::nullopt, 0},
    {"TwoFoundTheSecondStands",
     {{"a@example.org", {{"uniqueId", sub}, {"userName", "First"}, {"userEmail", "a@example.org"},
                         {"userImage", "http://img/a"}}},
      {"b@example.org", {{"uniqueId", sub}, {"userName", "Second"}, {"userEmail", "b@example.org"},
                         {"userImage", "http://img/b"}}}},
     "Second", "b@example.org", "http://img/b", 2},
    {"NoImageInTheDocumentGivesABlank",
     {{"a@example.org", {{"uniqueId", sub}, {"userName", "Ada"}, {"userEmail", "a@example.org"}}}}, "Ada",
     "a@example.org", " ", 1},
    {"TextsOnlyCount",
     {{"a@example.org", {{"uniqueId", sub}, {"userName", 7}, {"userEmail", "a@example.org"}}}}, " ", "a@example.org",
     " ", 1},
    {"OtherUsersAreNotFound", {{"a@example.org", {{"uniqueId", "someone else"}, {"userName", "Eve"}}}}, " ",
     std::nullopt, std::nullopt, 0},
};

class AppleReturningUserTest : public SignUpHandlerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(AppleReturningUserTest, TakesTheTextsOfTheProfileFoundByTheAppleId) {
    const QueryCase& c = GetParam();
    const ProviderUser user{"ada", "", "", "", ""};  // shares neither name nor e-mail
    const std::string id = providers.apple.subjectFor(user);
    // The structured binding copies each pair, so rewriting "uniqueId" below leaves the constant
    // table unchanged for other runs.
    for (auto [documentId, fields] : c.documents) {
        // Only a "uniqueId" string equal to the marker is replaced. "someone else" stays as it is,
        // so that document never matches.
        if (auto owner = fields.find("uniqueId"); owner != fields.end() && owner->second.stringIf() &&
                                                  *owner->second.stringIf() == sub) {
            owner->second = id;
        }
        seed(documentId, fields);
    }
    providers.apple.approveAutomatically(user);
    signInWithApple();
    // With nothing expected to be found there is no line to wait for, and settle alone covers that
    // case.
    waitFor([&] { return c.printedDocuments == 0 || printedContaining(" => "); });
    settle();

    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(userName, c.userName);
    EXPECT_EQ(userEmail, c.userEmail);
    EXPECT_EQ(userImage, c.userImage);
    // Written only when a document was found; then all three, the last document's.
    EXPECT_EQ(stored("userName"), c.printedDocuments ? c.userName : std::nullopt);
    EXPECT_EQ(stored("userEmail"), c.printedDocuments ? c.userEmail : std::nullopt);
    EXPECT_EQ(stored("userImage"), c.printedDocuments ? c.userImage : std::nullopt);
    std::size_t shown = 0;
    // Counts the per-document lines, to check that each found document is printed exactly once.
    for (const auto& line : console->lines()) {
        shown += line.find(" => [") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(shown, c.printedDocuments);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AppleReturningUserTest, ::testing::ValuesIn(queryCases),
                         [](const ::testing::TestParamInfo<QueryCase>& param) { return std::string(param.param.name); });

TEST_F(SignUpHandlerTest, TheButtonIsClickedBeforeTheLookupAnswers) {
    const ProviderUser user{"ada", "", "", "", ""};
    // A single matching document, so the lookup prints exactly one " => " line.
    seed("a@example.org", {{"uniqueId", providers.apple.subjectFor(user)}, {"userName", "Ada"}});
    providers.apple.approveAutomatically(user);
    signInWithApple();
    waitFor([&] { return printedContaining(" => "); });
    const auto lines = console->lines();
    // Each evaluated script is echoed to the console with the "injecting js - " prefix, which lets
    // the click be located among the other lines.
    const auto click = std::find(lines.begin(), lines.end(),
                                 std::string("injecting js - ") + SignUpHandler::launchScreenClickScript);
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find(" => ") != std::string::npos; });
    ASSERT_NE(click, lines.end());
    // Both iterators point into the same vector, so less-than means the click line comes before
    // the first found-document line.
    EXPECT_LT(click, found);
}

TEST_F(SignUpHandlerTest, AFailingLookupClicksTheButtonASecondTimeAndSaysWhy) {
    // The error line is read from this capture's lines, not from the fixture's console.
    platform::foundation::ConsoleCapture quiet;  // the engine's own line is not what this is about
    // Replaces the fixture's store with one whose connection string names a host folder that does
    // not exist, so the lookup fails.
    firebase::Firestore::configure(
        std::make_unique<firebase::PostgresDocumentStore>("postgresql:///none?host=/nonexistent-folder&port=1"));
    providers.apple.approveAutomatically({"ada", "", "", "", ""});
    // Calls the handler directly rather than through signInWithApple, which would stop waiting
    // after the first click; this test waits for the second.
    SignUpHandler::shared().appleSignIn(screen);
    waitFor([&] { return clicks() == 2; });
    settle();
    EXPECT_EQ(clicks(), 2u);
    bool said = false;
    for (const auto& line : quiet.lines()) {
        // rfind at position 0 is a prefix test; the rest of the line is the engine's own message.
        said = said || line.rfind("Error getting documents: unavailable: ", 0) == 0;
    }
    EXPECT_TRUE(said);
    // A failed lookup changes no text: the name keeps the Apple step's single space, and nothing
    // is stored.
    EXPECT_EQ(userName, " ") << "the texts keep the Apple step's values";
    EXPECT_FALSE(has("userName"));
}

struct StateCase {
    const char* name;
    const char* appleState;                 // what the provider answers
    std::optional<std::string> alertText;   // the alert's message, if any
};

// Revoked and notFound each show an alert with their own message. Transferred is answered without
// any alert.
const StateCase stateCases[] = {
    {"Revoked", "revoked", "The Apple ID credential is revoked."},
    {"NotFound", "notFound", "Login In failed. Please try again"},
    {"Transferred", "transferred", std::nullopt},
};

class AppleCredentialStateTest : public SignUpHandlerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(AppleCredentialStateTest, OnlyAnAuthorizedCredentialSignsIn) {
    // The fifth field sets the state the provider reports for this credential.
    providers.apple.approveAutomatically({"", "Ada Lovelace", "ada@example.org", "", GetParam().appleState});
    signInWithApple();
    settle();
    // dynamic_pointer_cast yields null when nothing is presented or when the presented controller
    // is not an alert.
    auto alert = std::dynamic_pointer_cast<platform::uikit::UIAlertController>(screen->presentedViewController());
    if (GetParam().alertText) {
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Pravix");
        EXPECT_EQ(alert->message(), GetParam().alertText);
        EXPECT_EQ(alert->preferredStyle(), platform::uikit::UIAlertControllerStyle::Alert);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
        EXPECT_EQ(alert->actions()[0].style, platform::uikit::UIAlertActionStyle::Default);
    } else {
        EXPECT_EQ(alert, nullptr);
    }
    // A state other than authorized stops sign-in before any id, text, click, console line or
    // document is produced.
    EXPECT_FALSE(appleUserId);
    EXPECT_FALSE(userName);
    EXPECT_FALSE(has("appleUserId"));
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(printedContaining("User id is"));
    EXPECT_FALSE(document("ada@example.org"));
}

INSTANTIATE_TEST_SUITE_P(States, AppleCredentialStateTest, ::testing::ValuesIn(stateCases),
                         [](const ::testing::TestParamInfo<StateCase>& param) { return std::string(param.param.name); });

TEST_F(SignUpHandlerTest, AnUnreachableStateEndpointMeansNotFound) {
    // Points the credential-state request at an address this test treats as unreachable. A failed
    // request must end with the same alert as notFound.
    platform::authenticationservices::ASAuthorizationAppleIDProvider::configure(
        {providers.apple.issuer(), providers.apple.clientId(), "http://127.0.0.1:9/credential-state"});
    providers.apple.approveAutomatically({"", "Ada", "ada@example.org", "", ""});
    signInWithApple();
    // The request never reaches the local provider, so the wait is on the alert itself.
    waitFor([&] { return screen->presentedViewController() != nullptr; });
    auto alert = std::dynamic_pointer_cast<platform::uikit::UIAlertController>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Login In failed. Please try again");
}

TEST_F(SignUpHandlerTest, ACancelledAppleSignInIsOneConsoleLine) {
    providers.apple.cancelAutomatically();
    // Clearing the console makes printed() see only this attempt.
    console->clear();
    // Calls the handler directly because a cancel yields no click, alert or state request, and
    // signInWithApple would wait for one of those until it timed out.
    SignUpHandler::shared().appleSignIn(screen);
    waitFor([&] { return printed("The sign-in was cancelled."); });
    settle();
    EXPECT_FALSE(appleUserId);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// document lists the expected profile fields apart from "uniqueId_g", which the test adds once the
// Google id is known.
struct GoogleCase {
    const char* name;
    ProviderUser user;
    std::optional<std::string> userName;
    std::optional<std::string> userEmail;
    bool image;
    std::optional<DocumentData> document;  // besides "uniqueId_g"
};

// The stored image is the picture with "?sz=200" appended. A user without an e-mail gets no
// profile, and the earlier texts are removed.
const GoogleCase googleCases[] = {
    {"NameEmailAndImage", {"", "Ada Lovelace", "ada@example.org", "http://img.example/ada.png", ""}, "Ada Lovelace",
     "ada@example.org", true,
     DocumentData{{"userName", "Ada Lovelace"}, {"userEmail", "ada@example.org"},
                  {"userImage", "http://img.example/ada.png?sz=200"}}},
    {"NoImage", {"", "Ada Lovelace", "ada@example.org", "", ""}, "Ada Lovelace", "ada@example.org", false,
     DocumentData{{"userName", "Ada Lovelace"}, {"userEmail", "ada@example.org"}}},
    {"NoProfile", {"ada", "Ada Lovelace", "", "http://img.example/ada.png", ""}, std::nullopt, std::nullopt, false,
     std::nullopt},
};

class GoogleSignUpTest : public SignUpHandlerTest, public ::testing::WithParamInterface<GoogleCase> {};

TEST_P(GoogleSignUpTest, StoresTheGoogleUserAndWritesTheProfile) {
    const GoogleCase& c = GetParam();
    // Left by an earlier sign-in: a Google user without a profile removes them.
    auto& defaults = platform::foundation::UserDefaults::standard();
    defaults.set(std::string("old"), "userName");
    defaults.set(std::string("old"), "userEmail");
    defaults.set(std::string("old"), "userImage");
    providers.google.approveAutomatically(c.user);
    const std::string id = providers.google.subjectFor(c.user);
    signUpWithGoogle();
    if (c.document) {
        waitFor([&] { return printed(written); });
    }
    settle();

    EXPECT_EQ(googleUserId, id);
    EXPECT_EQ(stored("googleUserId"), id);
    EXPECT_EQ(userName, c.userName);
    EXPECT_EQ(userEmail, c.userEmail);
    // For example, a picture at ".../ada.png" is expected as ".../ada.png?sz=200"; without a
    // picture the image stays empty.
    EXPECT_EQ(userImage, c.image ? std::optional<std::string>(c.user.picture + "?sz=200") : std::nullopt);
    EXPECT_EQ(stored("userName"), c.userName);
    EXPECT_EQ(stored("userEmail"), c.userEmail);
    EXPECT_EQ(stored("userImage"), userImage);
    EXPECT_FALSE(appleUserId);
    EXPECT_EQ(clicks(), 0u) << "no page script follows a Google sign-in";
    if (c.document) {
        DocumentData expected = *c.document;
        // insert_or_assign adds the Google id alongside the case's fields, replacing any value it
        // already had.
        expected.insert_or_assign("uniqueId_g", id);
        EXPECT_EQ(document(*c.userEmail), expected);
    } else {
        EXPECT_FALSE(printed(written));
    }
}

INSTANTIATE_TEST_SUITE_P(Users, GoogleSignUpTest, ::testing::ValuesIn(googleCases),
                         [](const ::testing::TestParamInfo<GoogleCase>& param) { return std::string(param.param.name); });

TEST_F(SignUpHandlerTest, ACancelledGoogleSignInIsOneConsoleLineAndNothingElse) {
    platform::foundation::UserDefaults::standard().set(std::string("kept"), "userName");
    providers.google.cancelAutomatically();
    console->clear();
    signUpWithGoogle();
    // The whole console is compared, so any extra line from a cancelled Google sign-in fails the
    // test.
    EXPECT_EQ(console->lines(), std::vector<std::string>{"The sign-in was cancelled."});
    EXPECT_FALSE(googleUserId);
    EXPECT_FALSE(has("googleUserId"));
    // A cancel leaves earlier defaults untouched.
    EXPECT_EQ(stored("userName"), "kept");
}

TEST_F(SignUpHandlerTest, AnEmailThatCannotNameADocumentIsNotWritten) {
    // Its "/"s would make it the path of a document in another collection, one that the database
    // would take: "users/ada/x" + "y@example.org".
    const std::string email = "ada/x/y@example.org";
    providers.google.approveAutomatically({"", "Ada", email, "", ""});
    signUpWithGoogle();
    EXPECT_TRUE(printedContaining("cannot name a document"));
    // The e-mail still reaches user defaults even though no document is written for it.
    EXPECT_EQ(stored("userEmail"), email);
    EXPECT_FALSE(printed(written));
    bool answered = false;
    // Reads back through the same slashed id. It resolves to that nested path, which must still
    // not exist.
    users().document(email).getDocument([&](auto snapshot, auto error) {
        answered = true;
        EXPECT_FALSE(error);
        ASSERT_TRUE(snapshot);
        EXPECT_FALSE(snapshot->exists()) << "written to another collection's document";
    });
    waitFor([&] { return answered; });
}

TEST_F(SignUpHandlerTest, AnAppleSignInWithAnEmailRemovesTheImageAnEarlierSignInStored) {
    const ProviderUser ada{"", "Ada Lovelace", "ada@example.org", "http://img.example/ada.png", ""};
    providers.google.approveAutomatically(ada);
    providers.apple.approveAutomatically(ada);
    signUpWithGoogle();
    waitFor([&] { return printed(written); });
    // The precondition: the Google sign-in stored an image that the Apple sign-in must then
    // remove.
    ASSERT_EQ(stored("userImage"), "http://img.example/ada.png?sz=200");
    // Clearing the console makes the next wait see the Apple write, not the earlier Google one.
    console->clear();

    signInWithApple();
    waitFor([&] { return printed(written); });
    EXPECT_EQ(userImage, std::nullopt);
    EXPECT_FALSE(has("userImage"));
    EXPECT_EQ(stored("userEmail"), "ada@example.org");
}

// The provider answers on its own queue; what it tells may reach the screen and the user's texts
// only once the main queue runs it. No provider endpoint: the answer (not found) comes at once.
TEST_F(SignUpHandlerTest, TheCredentialStateReachesTheScreenOnlyThroughTheMainQueue) {
    platform::authenticationservices::ASAuthorizationAppleIDProvider::configure(
        {providers.apple.issuer(), providers.apple.clientId(), ""});
    // A hand-built credential with only a user id skips authorization and goes straight to the
    // state check.
    auto credential = std::make_shared<SignUpHandler::AppleIDCredential>();
    credential->user = "ada";
    SignUpHandler::shared().checkCredentialState(credential, screen);
    // Every block queued on the provider's queue so far has run once this one has.
    std::mutex mutex;
    std::condition_variable ran;
    bool drained = false;
    // Queued after the provider's answer, so once this block runs, that answer's block has run
    // too.
    platform::authenticationservices::ASAuthorizationAppleIDProvider::answerQueue().async([&] {
        std::lock_guard lock(mutex);
        drained = true;
        ran.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ran.wait_for(lock, std::chrono::seconds(20), [&] { return drained; }));
    }
    // The main loop has not run yet, so an alert here would mean the answer touched the screen
    // from the provider's queue.
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "the answer acted off the main queue";

    // Running the main loop delivers the queued answer, which shows the notFound alert.
    waitFor([&] { return screen->presentedViewController() != nullptr; });
    auto alert = std::dynamic_pointer_cast<platform::uikit::UIAlertController>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Login In failed. Please try again");
}

TEST_F(SignUpHandlerTest, AppleThenGoogleShareOneDocumentAndThePageQueryCarriesTheAppleId) {
    const ProviderUser ada{"", "Ada Lovelace", "ada@example.org", "http://img.example/ada.png", ""};
    providers.apple.approveAutomatically(ada);
    providers.google.approveAutomatically(ada);
    signInWithApple();
    waitFor([&] { return printed(written); });
    console->clear();
    signUpWithGoogle();
    waitFor([&] { return printed(written); });

    const std::string appleId = providers.apple.subjectFor(ada);
    const std::string googleId = providers.google.subjectFor(ada);
    EXPECT_EQ(stored("appleUserId"), appleId);
    EXPECT_EQ(stored("googleUserId"), googleId);
    // The page query carries the Apple id as "uid". The Google id must not appear in it at all.
    const std::string query = commonPageQuery();
    EXPECT_NE(query.find("&uid=" + appleId), std::string::npos) << query;
    EXPECT_EQ(query.find(googleId), std::string::npos) << query;
    // Both sign-ins target the document keyed by the shared e-mail, so it ends up holding both ids
    // and the Google picture.
    EXPECT_EQ(document("ada@example.org"),
              (DocumentData{{"userName", "Ada Lovelace"}, {"userEmail", "ada@example.org"},
                            {"userImage", "http://img.example/ada.png?sz=200"}, {"uniqueId", appleId},
                            {"uniqueId_g", googleId}}));
}

}  // namespace
}  // namespace pravix
