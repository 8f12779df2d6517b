/*
 * Drives recipe bridge commands through shown web screens and checks three things: the console
 * lines, the scripts run in the page, and the recipes kept under the "ai-recipes" defaults key.
 * The fixture points the generation setting at a local test server. Generate commands post the
 * prompt there, wait on the main queue for the answer, and store a recipe only after the home
 * page's navigateToGenerated call runs. Every test resets or reads shared state (RecipesManager,
 * the defaults store, the app config and the console), so each one clears the console before the
 * lines it checks.
 */
#include "Pravix/Bridge/RecipeCommands.h"

#include <gmock/gmock.h>
#include <functional>
#include <gtest/gtest.h>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Net/TestServer.h"
#include "Pravix/Bridge/RecipeGenerationRequest.h"
#include "Pravix/Features/RecipesManager.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/Tab2WVC.h"
#include "tests/Pravix/Bridge/WebScreenFixture.h"
#include "tests/support/ShortDeadlines.h"

namespace pravix {
namespace {

namespace foundation = platform::foundation;
using platform::dispatch::MainQueue;
using Policy = platform::webkit::WKNavigationActionPolicy;
using ::testing::ElementsAre;

// The path the test servers answer generation requests on; the request check below expects it
// exactly.
constexpr const char* generationPath = "/today/experiments/Q83/velmorAPI.php";
// The Base64 text of 32 bytes, as the setting holds it.
constexpr const char* accessKey = "QUHJYDKDF6kAEuuMPA6FEXOKB5DOAexVFSvcVcLyUOJ=";

// Escapes every character outside the listed set, so JSON braces, quotes, colons and commas reach
// the URL as "%XX". The result is dereferenced without a check.
std::string encoded(const std::string& text) {
    static const foundation::CharacterSet unreserved(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()");
    return *foundation::addingPercentEncoding(text, unreserved);
}

// For example, id 7 gives userPrompt "u7" and prompt "p7"; the response is left at its default.
AiRecipesModal recipe(std::int64_t id, bool favorite = false, bool isDeleted = false) {
    AiRecipesModal r;
    r.id = id;
    r.userPrompt = "u" + std::to_string(id);
    r.prompt = "p" + std::to_string(id);
    r.favorite = favorite;
    r.isDeleted = isDeleted;
    return r;
}

class RecipeCommandsTest : public test::WebScreenFixture {
protected:
    // Tab2WVC is registered under its name, and both recipe pages exist as empty files so loading
    // them resolves. Generation then goes to this fixture's server with the fixed key.
    void SetUp() override {
        WebScreenFixture::SetUp();
        platform::uikit::ClassRegistry::shared()->addController<Tab2WVC>("Tab2WVC");
        writeResource("Pages/recipes.html", "<html></html>");
        writeResource("Pages/newplayer/recipeDetail.html", "<html></html>");
        useVariant("com.dovrel.halbrin");
        AppConfig config = appConfig();
        config.generationBaseURL = server.baseURL();
        config.generationAccessKey = accessKey;
        setAppConfig(config);
    }

    // The stored recipes as the store reads them, in order.
    std::vector<std::pair<std::int64_t, std::pair<bool, bool>>> stored() const {
        // Each element is (id, (favorite, isDeleted)). A missing key gives an empty list, and
        // elements that fail to decode are skipped.
        std::vector<std::pair<std::int64_t, std::pair<bool, bool>>> out;
        auto value = foundation::UserDefaults::standard().objectForKey("ai-recipes");
        auto elements = value ? value->asDataArray() : std::nullopt;
        for (const auto& element : elements.value_or(std::vector<foundation::PropertyList::Data>{})) {
            auto r = foundation::JsonDecoder().decode<AiRecipesModal>(element);
            if (r) {
                out.push_back({r->id, {r->favorite, r->isDeleted}});
            }
        }
        return out;
    }

    std::vector<std::string> rowLines() const {
        std::vector<std::string> result;
        for (const auto& line : lines()) {
            if (line.rfind("\u2728", 0) != 0 && line != "catch all" && line != "cancel") {
                result.push_back(line);
            }
        }
        return result;
    }

    std::vector<std::string> scripts(const std::shared_ptr<SharedFeaturesVC>& screen) {
        // Reads the scripts that the screen's web view engine evaluated; the lock assumes the view
        // is still alive.
        return engine(screen->webView.lock()).evaluatedScripts();
    }

    // Runs the loop until the generation answer has been handled, then its page call.
    void waitForAnswer() {
        // Stops on the success line or on the failure line, so both outcomes end the wait. If
        // neither appears within the limit of 10, the test fails here. drain then runs what is
        // still queued.
        ASSERT_TRUE(MainQueue::shared().runUntil(
            [this] {
                for (const auto& line : console->lines()) {
                    if (line.rfind("Received raw text response: ", 0) == 0 ||
                        line.rfind("Request failed with error: ", 0) == 0) {
                        return true;
                    }
                }
                return false;
            },
            10));
        drain();
    }

    // Points generation at `baseURL`, shows the home page that takes recipes and sends it one small
    // generate command (the console cleared first); returns once the answer has been handled.
    std::shared_ptr<HomeWVC> generateFrom(const std::string& baseURL) {
        AppConfig config = appConfig();
        config.generationBaseURL = baseURL;
        setAppConfig(config);
        auto home = shownScreen<HomeWVC>(appPage("home"));
        // Defining the page function lets the page call succeed, which is what allows a recipe to
        // be stored.
        engine(home->webView.lock()).definePageFunction("navigateToGenerated");
        // Clearing first makes the command's own lines the start of rowLines: the byte count and
        // the recipe description come first, so callers skip two lines.
        console->clear();
        dispatch(home, bridgeURL("/generate/" + encoded(R"({"id":1,"userPrompt":"u","prompt":"p"})")));
        waitForAnswer();
        return home;
    }

    bool anyLineHoldsTheKey() const {
        for (const auto& line : console->lines()) {
            // The text lacks the key's trailing "=", so it also matches the percent-encoded form
            // ending in "%3D".
            if (line.find("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    platform::net::TestServer server;
};

TEST_F(RecipeCommandsTest, NumberRowsChangeTheStoreAndReloadTheSecondTab) {
    enum class Kind { home, tab };
    struct Case {
        std::string command;
        Kind screen;
        std::vector<std::string> lines;
        std::vector<std::pair<std::int64_t, std::pair<bool, bool>>> after;
        std::optional<bool> reloaded;  // the list handed to the page: favourites or all
    };
    // Each case starts with 42 plain and 7 a favourite. Removing 42 deletes it outright, while
    // removing favourite 7 only sets isDeleted. Favourite changes reload the favourites list and
    // removals reload all recipes, but only on the second tab. An id of -3 matches nothing, yet it
    // still prints and reloads. A query, an empty tail, an overflowing number or a non-number
    // changes nothing.
    const std::vector<Case> cases = {
        {"/remove-recipe/42", Kind::home, {"removeID 42"}, {{7, {true, false}}}, std::nullopt},
        {"/remove-recipe/42", Kind::tab, {"removeID 42"}, {{7, {true, false}}}, false},
        {"/remove-recipe/7", Kind::tab, {"removeID 7"}, {{42, {false, false}}, {7, {true, true}}}, false},
        {"/favorite/42", Kind::tab, {"Fav 42"}, {{42, {true, false}}, {7, {true, false}}}, true},
        {"/favorite/42", Kind::home, {"Fav 42"}, {{42, {true, false}}, {7, {true, false}}}, std::nullopt},
        {"/unfavorite/7", Kind::tab, {"unFav 7"}, {{42, {false, false}}, {7, {false, false}}}, true},
        {"/favorite/+42", Kind::tab, {"Fav 42"}, {{42, {true, false}}, {7, {true, false}}}, true},
        {"/favorite/-3", Kind::tab, {"Fav -3"}, {{42, {false, false}}, {7, {true, false}}}, true},
        {"/favorite/42?x=1", Kind::tab, {}, {{42, {false, false}}, {7, {true, false}}}, std::nullopt},
        {"/favorite/", Kind::tab, {}, {{42, {false, false}}, {7, {true, false}}}, std::nullopt},
        {"/remove-recipe/99999999999999999999", Kind::tab, {}, {{42, {false, false}}, {7, {true, false}}},
         std::nullopt},
        {"/remove-recipe/4a", Kind::tab, {}, {{42, {false, false}}, {7, {true, false}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The store is emptied before each case so every case starts from the same two recipes,
        // added in the order 42 then 7.
        foundation::UserDefaults::standard().removeObjectForKey("ai-recipes");
        RecipesManager::shared().addRecipe(recipe(42));
        RecipesManager::shared().addRecipe(recipe(7, true));
        std::shared_ptr<SharedFeaturesVC> screen;
        if (c.screen == Kind::home) {
            screen = shownScreen<HomeWVC>(appPage("home"));
        } else {
            screen = shownScreen<Tab2WVC>(appPage("recipes"));
        }
        console->clear();
        // Every command, valid or not, cancels the navigation.
        EXPECT_EQ(dispatch(screen, bridgeURL(c.command)), Policy::cancel);
        std::vector<std::string> expectedLines = c.lines;
        std::vector<std::string> expectedScripts;
        if (c.reloaded) {
            // recipesJSON reads the store after the command, so the expected list already holds
            // the change. The same script text must appear both as a console line and as an
            // evaluated script.
            const std::string script = "loadData(" + *RecipesManager::shared().recipesJSON(*c.reloaded) + ")";
            expectedLines.push_back(script);
            expectedScripts.push_back(script);
        }
        EXPECT_EQ(rowLines(), expectedLines) << c.command;
        EXPECT_EQ(stored(), c.after) << c.command;
        EXPECT_EQ(scripts(screen), expectedScripts) << c.command;
    }
}

TEST_F(RecipeCommandsTest, ListRowsHandTheSecondTabItsRecipes) {
    RecipesManager::shared().addRecipe(recipe(1));
    // Recipe 2 is both a favourite and deleted; the check below finds it in the favourites list
    // anyway.
    RecipesManager::shared().addRecipe(recipe(2, true, true));
    auto tab = shownScreen<Tab2WVC>(appPage("recipes"));
    dispatch(tab, bridgeURL("/load-generated"));
    dispatch(tab, bridgeURL("/load-favourites"));
    EXPECT_THAT(scripts(tab), ElementsAre("loadData(" + *RecipesManager::shared().recipesJSON(false) + ")",
                                          "loadData(" + *RecipesManager::shared().recipesJSON(true) + ")"));
    // The JSON is pretty-printed with a space before each colon, which is why the search text
    // reads "\"id\" : 1".
    EXPECT_NE(scripts(tab)[0].find("\"id\" : 1"), std::string::npos);
    EXPECT_NE(scripts(tab)[1].find("\"id\" : 2"), std::string::npos);

    // Neither the home screen nor an article screen answers the list commands: no script runs and
    // nothing is printed.
    for (auto other : std::vector<std::shared_ptr<SharedFeaturesVC>>{shownScreen<HomeWVC>(appPage("home")),
                                                                     shownScreen<ArticleViewController>(appPage())}) {
        console->clear();
        dispatch(other, bridgeURL("/load-generated"));
        dispatch(other, bridgeURL("/load-favourites"));
        EXPECT_TRUE(scripts(other).empty());
        EXPECT_TRUE(rowLines().empty());
    }
}

TEST_F(RecipeCommandsTest, FridgeGoBackTakesTheSecondTabBackOnePage) {
    auto tab = shownScreen<Tab2WVC>(appPage("recipes"));
    tab->webView.lock()->loadRequest(platform::webkit::URLRequest(appPage("newplayer/recipeDetail")));
    drain();
    dispatch(tab, bridgeURL("/fridgegoback"));
    drain();
    EXPECT_EQ(tab->webView.lock()->URL(), appPage("recipes"));

    // The home screen shows the recipes page and then loads home. After the command it still shows
    // home, so only the second tab goes back.
    auto home = shownScreen<HomeWVC>(appPage("recipes"));
    home->webView.lock()->loadRequest(platform::webkit::URLRequest(appPage("home")));
    drain();
    dispatch(home, bridgeURL("/fridgegoback"));
    drain();
    EXPECT_EQ(home->webView.lock()->URL(), appPage("home"));
}

TEST_F(RecipeCommandsTest, WorkoutCategoryOpensTheDetailPageForTheCode) {
    struct Case {
        std::string tail;
        std::optional<std::string> code;
    };
    // The code is taken as patternPayload takes it. A space is kept, and no code prints "No ID
    // found" and loads no page.
    const std::vector<Case> cases = {
        {"abc&x=1", "abc"},
        {"abc?x=1&y=2", "abc?x=1"},
        {"a b", "a b"},
        {"&x=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto tab = shownScreen<Tab2WVC>(appPage("recipes"));
        // Loads are counted before the command so only the load the command itself starts is
        // checked.
        const std::size_t loadsBefore = engine(tab->webView.lock()).loadedRequests().size();
        console->clear();
        EXPECT_EQ(dispatch(tab, bridgeURL("/workoutCategory/" + c.tail)), Policy::cancel);
        const auto& loads = engine(tab->webView.lock()).loadedRequests();
        if (!c.code) {
            EXPECT_THAT(rowLines(), ElementsAre("No ID found")) << c.tail;
            EXPECT_EQ(loads.size(), loadsBefore);
            continue;
        }
        ASSERT_FALSE(rowLines().empty());
        EXPECT_EQ(rowLines()[0], "Extracted ID: " + *c.code);
        ASSERT_EQ(loads.size(), loadsBefore + 1) << c.tail;
        const std::string loaded = loads.back().url->absoluteString();
        EXPECT_NE(loaded.find("/newplayer/recipeDetail.html?appname="), std::string::npos) << loaded;
        // The expected query is "&code=" plus the code, encoded with the query-allowed set, so "a
        // b" is looked for as "a%20b".
        const std::string codeQuery = *foundation::addingPercentEncoding(
            "&code=" + *c.code, foundation::CharacterSet::urlQueryAllowed());
        EXPECT_TRUE(loaded.ends_with(codeQuery)) << loaded;
    }

    // The home screen prints the code but loads no detail page.
    auto home = shownScreen<HomeWVC>(appPage("home"));
    const std::size_t homeLoads = engine(home->webView.lock()).loadedRequests().size();
    console->clear();
    dispatch(home, bridgeURL("/workoutCategory/abc"));
    EXPECT_THAT(rowLines(), ElementsAre("Extracted ID: abc"));
    EXPECT_EQ(engine(home->webView.lock()).loadedRequests().size(), homeLoads);
}

TEST_F(RecipeCommandsTest, GenerateSendsThePromptAndStoresTheRecipeOnceTheHomePageTookIt) {
    server.route(generationPath, platform::net::TestResponse::text(200, "Boil water.\nAdd pasta."));
    auto home = shownScreen<HomeWVC>(appPage("home"));
    engine(home->webView.lock()).definePageFunction("navigateToGenerated");
    // "extra" is not a recipe field and is ignored, and the escaped quotes inside the prompt must
    // survive both decoding and the request body.
    const std::string payload = R"({"id":7,"userPrompt":"pasta","prompt":"Make \"pasta\"","extra":true})";

    EXPECT_EQ(dispatch(home, bridgeURL("/generate/" + encoded(payload))), Policy::cancel);
    AiRecipesModal sent = recipe(7);
    sent.userPrompt = "pasta";
    sent.prompt = "Make \"pasta\"";
    // The byte count is that of the decoded payload, and the description is that of the recipe it
    // decodes to.
    EXPECT_THAT(rowLines(), ElementsAre(std::to_string(payload.size()) + " bytes", sent.description()));
    // Nothing is stored while the answer is still outstanding.
    EXPECT_TRUE(stored().empty());

    waitForAnswer();
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, generationPath);
    // The key travels in the query with its "=" escaped as "%3D".
    EXPECT_EQ(request.query, "processType=createMagicUI&u=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY%3D&c=dovrel-apps");
    EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
    // The bodies are compared as parsed JSON so key order and spacing do not matter. Only the
    // prompt, not userPrompt, goes into PARAMS.query.
    EXPECT_EQ(nlohmann::json::parse(request.bodyText()),
              nlohmann::json::parse(R"({"details":{"API":"fn-recipe","PARAMS":{"query":"Make \"pasta\""}}})"));

    // The recipe as handed to the page: pretty-printed, with the answer as its response and
    // favorite and isDeleted both false.
    const std::string json =
        "{\n  \"id\" : 7,\n  \"userPrompt\" : \"pasta\",\n  \"prompt\" : \"Make \\\"pasta\\\"\",\n"
        "  \"response\" : \"Boil water.\\nAdd pasta.\",\n  \"favorite\" : false,\n  \"isDeleted\" : false\n}";
    const auto all = rowLines();
    EXPECT_THAT(std::vector<std::string>(all.begin() + 2, all.end()),
                ElementsAre("Received raw text response: Boil water.\nAdd pasta.", "JSON String : \n" + json));
    EXPECT_THAT(scripts(home), ElementsAre("navigateToGenerated(" + json + ")"));
    auto value = foundation::UserDefaults::standard().objectForKey("ai-recipes");
    auto elements = value ? value->asDataArray() : std::nullopt;
    ASSERT_TRUE(elements && elements->size() == 1u);
    auto kept = foundation::JsonDecoder().decode<AiRecipesModal>(elements->front());
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->response, "Boil water.\nAdd pasta.");
    // No console line, on success either, shows the key in either form.
    EXPECT_FALSE(anyLineHoldsTheKey());
}

TEST_F(RecipeCommandsTest, APageThatRefusesTheRecipeGetsNothingStored) {
    server.route(generationPath, platform::net::TestResponse::text(200, "text"));
    auto home = shownScreen<HomeWVC>(appPage("home"));
    dispatch(home, bridgeURL("/generate/" + encoded(R"({"id":1,"userPrompt":"u","prompt":"p"})")));
    waitForAnswer();
    const std::string script = scripts(home).at(0);
    // The page lacks navigateToGenerated, so evaluating the call fails with a ReferenceError and
    // no recipe is kept.
    EXPECT_TRUE(printed("ReferenceError: Can't find variable: navigateToGenerated in bridge.example/generate " +
                        script));
    EXPECT_TRUE(stored().empty());
}

TEST_F(RecipeCommandsTest, FailedAnswersStoreNothingAndCallNoPage) {
    using platform::net::TestResponse;
    using platform::net::TestServer;
    struct Case {
        std::string name;
        std::function<void(TestServer&)> serve;
        std::vector<std::string> lines;
    };
    auto answer = [](TestResponse response) {
        return [response](TestServer& target) { target.route(generationPath, response); };
    };
    // A non-2xx status, including 304, and an empty body, including 204, print "Something went
    // wrong" before the error. An invalid UTF-8 body or an answer over 4 MiB (4 * 1024 * 1024 + 1
    // = 4194305 bytes here) prints only the error.
    const std::vector<Case> cases = {
        {"server error", answer(TestResponse::text(500, "<html>error page</html>")),
         {"Something went wrong", "Request failed with error: Response status code was unacceptable: 500."}},
        {"forbidden", answer(TestResponse::text(403, "<html>error page</html>")),
         {"Something went wrong", "Request failed with error: Response status code was unacceptable: 403."}},
        {"redirect without target", answer(TestResponse::text(304, "<html>error page</html>")),
         {"Something went wrong", "Request failed with error: Response status code was unacceptable: 304."}},
        {"empty", answer(TestResponse::text(200, "")),
         {"Something went wrong", "Request failed with error: The answer is empty."}},
        {"no content", answer(TestResponse::text(204, "")),
         {"Something went wrong", "Request failed with error: The answer is empty."}},
        {"not text", answer(TestResponse::bytes(200, {0xC3, 0x28, 0xFF}, "text/plain")),
         {"Request failed with error: The response body is not text: invalid UTF-8"}},
        {"over the limit", answer(TestResponse::text(200, std::string(4 * 1024 * 1024 + 1, 'r'))),
         {"Request failed with error: The answer is larger than the limit of 4 MiB."}},
        {"over the limit without a length",
         [](TestServer& target) {
             // No length is sent, and the body keeps streaming 64 KiB pieces, so only the running
             // total can trip the limit.
             target.endlessRoute(generationPath, TestResponse::text(200, "", "text/plain"),
                                 platform::net::Bytes(64 * 1024, 'r'));
         },
         {"Request failed with error: The answer is larger than the limit of 4 MiB."}},
    };
    for (const auto& c : cases) {
        // Each case uses its own server, and generateFrom points the setting at it.
        TestServer failing;
        c.serve(failing);
        auto home = generateFrom(failing.baseURL());
        const auto all = rowLines();
        // The first two lines come from the command itself, the byte count and the description, so
        // only the lines after them are compared.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.end()), c.lines) << c.name;
        EXPECT_TRUE(scripts(home).empty()) << c.name;
        EXPECT_TRUE(stored().empty()) << c.name;
    }
}

TEST_F(RecipeCommandsTest, ATruncatedAnswerIsATransportFailureAndStoresNothing) {
    platform::net::TestServer cutting;
    // The connection ends after 10 bytes of the body. No answer is printed and no "Something went
    // wrong" either, which marks a transport failure rather than a bad status.
    cutting.truncatedRoute(generationPath, platform::net::TestResponse::text(200, "Boil water. Add pasta. Serve."), 10);
    auto home = generateFrom(cutting.baseURL());
    EXPECT_FALSE(printed("Received raw text response: Boil water."));
    EXPECT_FALSE(printed("Something went wrong"));
    EXPECT_TRUE(scripts(home).empty());
    EXPECT_TRUE(stored().empty());
}

// A recipe that drips in a byte at a time never ends by itself: at the deadline it is a failure
// without a status, and nothing is stored.
TEST_F(RecipeCommandsTest, AnAnswerThatNeverEndsFailsAtItsDeadlineAndStoresNothing) {
    // Kept alive for the whole test so it covers the dripping request until its deadline.
    pravix::test::ShortDeadlines deadlines;
    platform::net::TestServer dripping;
    // After "Boil", one "." follows every 20 ms, so the body keeps growing without ever ending.
    dripping.drippingRoute(generationPath, platform::net::TestResponse::text(200, "Boil", "text/plain"),
                           platform::net::Bytes{'.'}, std::chrono::milliseconds(20));
    auto home = generateFrom(dripping.baseURL());
    const auto all = rowLines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.end()),
              std::vector<std::string>{"Request failed with error: The request timed out."});
    EXPECT_TRUE(scripts(home).empty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(RecipeCommandsTest, ATransportFailureIsPrintedWithoutTheKey) {
    std::string goneURL;
    {
        platform::net::TestServer gone;
        goneURL = gone.baseURL();  // nobody listens there once it has stopped
    }
    generateFrom(goneURL);
    const auto all = rowLines();
    // The three lines are the byte count, the description and the failure.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[2].starts_with("Request failed with error: ")) << all[2];
    EXPECT_FALSE(printed("Something went wrong"));
    EXPECT_FALSE(anyLineHoldsTheKey());
    EXPECT_TRUE(stored().empty());

    // Both the raw key and its form with "%3D" are replaced by "<access key>".
    EXPECT_EQ(RecipeGenerationRequest::scrubbed(std::string("GET /x?u=") + accessKey + " and u=" +
                                                "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY%3D failed"),
              "GET /x?u=<access key> and u=<access key> failed");
}

TEST_F(RecipeCommandsTest, FromTheSecondTabTheAnswerIsPrintedButNotStored) {
    server.route(generationPath, platform::net::TestResponse::text(200, "text"));
    auto tab = shownScreen<Tab2WVC>(appPage("recipes"));
    engine(tab->webView.lock()).definePageFunction("navigateToGenerated");
    dispatch(tab, bridgeURL("/generate/" + encoded(R"({"id":1,"userPrompt":"u","prompt":"p"})")));
    waitForAnswer();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(printed("Received raw text response: text"));
    // The request is sent and the answer printed, but the second tab makes no page call, so
    // nothing is stored.
    EXPECT_TRUE(scripts(tab).empty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(RecipeCommandsTest, TwoCommandsSendTwoRequestsAndStoreTwoRecipes) {
    server.route(generationPath, [](const platform::net::RecordedRequest& request) {
        // Each answer repeats its request body, so the two answers differ only through their
        // requests.
        return platform::net::TestResponse::text(200, "for " + request.bodyText());
    });
    auto home = shownScreen<HomeWVC>(appPage("home"));
    engine(home->webView.lock()).definePageFunction("navigateToGenerated");
    dispatch(home, bridgeURL("/generate/" + encoded(R"({"id":1,"userPrompt":"u","prompt":"p"})")));
    dispatch(home, bridgeURL("/generate/" + encoded(R"({"id":1,"userPrompt":"u","prompt":"p"})")));
    // Two identical commands with the same id still leave two stored recipes.
    ASSERT_TRUE(MainQueue::shared().runUntil([this] { return stored().size() == 2; }, 10));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(RecipeCommandsTest, APayloadThatDoesNotDecodeSendsNothing) {
    // In order: no userPrompt, an id given as text, a body that is not JSON, a bad escape, and no
    // payload at all.
    const std::vector<std::string> commands = {
        "/generate/" + encoded(R"({"id":1,"prompt":"p"})"),
        "/generate/" + encoded(R"({"id":"1","userPrompt":"u","prompt":"p"})"),
        "/generate/" + encoded("not json"),
        "/generate/%ZZ",
        "/generate",
    };
    auto home = shownScreen<HomeWVC>(appPage("home"));
    for (const auto& command : commands) {
        console->clear();
        EXPECT_EQ(dispatch(home, bridgeURL(command)), Policy::cancel);
        const auto all = rowLines();
        // Each one prints only the byte count and the decoding error.
        ASSERT_EQ(all.size(), 2u) << command;
        EXPECT_TRUE(all[0].ends_with(" bytes")) << command;
        EXPECT_TRUE(all[1].starts_with("Error decoding JSON: ")) << all[1];
    }
    // Draining first lets any queued request reach the server before the count is checked.
    drain();
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace pravix
