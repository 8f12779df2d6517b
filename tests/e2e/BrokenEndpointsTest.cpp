// The maker's endpoints broken every way a network breaks them (the stand-in's fault modes), in
// the real app: the token asked for at launch, the language list of the first-run picker and a
// recipe generation sent by the home page all meet the same fault in one run. The app keeps
// running, prints its line for each, stores nothing of a broken answer, and the page keeps
// answering.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <thread>

#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/E2eTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;
using platform::foundation::UserDefaults;

const std::string variant = "com.dovrel.tessaly";

// As the pages' encodeURIComponent writes it.
std::string uriComponent(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// One console line the run must print: the whole line, or its start.
struct Line {
    std::string text;
    bool whole = true;

    bool matches(const std::string& line) const { return whole ? line == text : line.rfind(text, 0) == 0; }
};

Line whole(std::string text) { return {std::move(text), true}; }
Line startingWith(std::string text) { return {std::move(text), false}; }

struct FaultCase {
    const char* name;
    const char* mode;
    Line token;
    Line language;
    std::vector<Line> generation;
    bool answersArrive;  // the fault only delays them
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const std::string notReadable = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
const std::string cutOff = "The connection closed before the whole answer arrived.";

const FaultCase faultCases[] = {
    // The transport's own words: the same for the three endpoints (checked below).
    {"Refused", "refused", startingWith("Error: "), {}, {startingWith("Request failed with error: ")}, false},
    {"Slow", "slow", startingWith("Success with data: "), startingWith("JSON: {"),
     {startingWith("Received raw text response: Recipe for: tomato soup")}, true},
    {"ServerError", "server-error", whole("Error: The token endpoint answered with HTTP status 503."),
     whole("Response status code was unacceptable: 503."),
     {whole("Something went wrong"), whole("Request failed with error: Response status code was unacceptable: 503.")},
     false},
    {"Empty", "empty", whole("Error: The token endpoint answered without data."),
     startingWith("The response body is not JSON: "),
     {whole("Something went wrong"), whole("Request failed with error: The answer is empty.")}, false},
    {"Truncated", "truncated", whole("Error: " + cutOff), whole(cutOff),
     {whole("Request failed with error: " + cutOff)}, false},
    {"NotJson", "not-json", whole("Error: " + notReadable), startingWith("The response body is not JSON: "),
     {whole("Request failed with error: The response body is not text: invalid UTF-8")}, false},
    // A text answer has no wrong shape: the generation answers as it should.
    {"WrongShape", "wrong-shape", whole("Error: " + notReadable), whole("The language data is not a JSON object."),
     {startingWith("Received raw text response: Recipe for: tomato soup")}, false},
    {"Oversized", "oversized", whole("Error: The answer is larger than the limit of 64 KiB."),
     whole("The answer is larger than the limit of 1 MiB."),
     {whole("Request failed with error: The answer is larger than the limit of 4 MiB.")}, false},
};

class BrokenEndpoints : public ::testing::TestWithParam<FaultCase> {
protected:
    // The index of the first console line at or after `from` that matches, waiting for it.
    std::optional<std::size_t> waitForMatch(const Line& line, std::size_t from = 0,
                                            std::chrono::milliseconds timeout = patience) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto lines = session.outputLines();
            for (std::size_t i = from; i < lines.size(); ++i) {
                if (line.matches(lines[i])) {
                    return i;
                }
            }
            if (std::chrono::steady_clock::now() > deadline || !session.appRunning()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(100ms);
        }
    }

    std::optional<PageReport> reportAfter(const std::string& name, std::size_t line) {
        for (const auto& report : session.reports()) {
            if (report.name == name && report.line > line) {
                return report;
            }
        }
        return std::nullopt;
    }

    AppSession session;
};

TEST_P(BrokenEndpoints, TheAppPrintsItsLineStoresNothingAndThePageKeepsAnswering) {
    const FaultCase& fault = GetParam();
    ASSERT_TRUE(session.startEndpoints({"--fault", fault.mode})) << session.problem();
    // Past the onboarding page but with no language yet: the first-run picker asks for the list.
    UserDefaults(session.dataDirectory(), variant).set(std::string("%7B%22goal%22%3A%22e2e%22%7D"), "onboardPrefs");
    const json recipe = {{"id", 7}, {"userPrompt", "soup"}, {"prompt", "tomato soup"}};
    // The page asks the app for its home page again and again while the test runs, so that it is
    // seen answering while the answers are on their way and after the last failure, however long
    // each takes.
    session.setPlan({{"anime-pixmo-prompt", json::array({
        {{"set", {{"linkUrl", std::string("https://") + AppSession::bridgeHost + "/generate/" +
                                  uriComponent(recipe.dump())}}}},
        {{"click", "openLink"}},
        {{"click", "giveToken"}},
        {{"click", "loadHome"}},
        {{"waitFor", "loadPage"}, {"count", 1000000}, {"retryClick", "loadHome"}, {"every", 500}, {"timeout", 3600000}},
    })}});
    ASSERT_TRUE(session.launch(variant)) << session.problem();

    const auto token = waitForMatch(fault.token);
    const auto generation = waitForMatch(fault.generation.front());
    ASSERT_TRUE(token && generation) << session.transcript();
    // The language line follows the URL the picker asked.
    const auto asked = waitForMatch(startingWith("http://127.0.0.1:"));
    ASSERT_TRUE(asked) << session.transcript();
    Line languageLine = fault.language;
    if (std::string(fault.mode) == "refused") {
        // One transport failure, in the words of each endpoint's line.
        languageLine = whole(session.outputLines()[*token].substr(std::string("Error: ").size()));
    }
    const auto language = waitForMatch(languageLine, *asked + 1);
    ASSERT_TRUE(language) << session.transcript();
    for (std::size_t i = 1; i < fault.generation.size(); ++i) {
        EXPECT_TRUE(waitForMatch(fault.generation[i], *generation + 1)) << session.transcript();
    }
    if (std::string(fault.mode) == "refused") {
        EXPECT_FALSE(languageLine.text.empty());
        EXPECT_EQ(session.outputLines()[*generation], "Request failed with error: " + languageLine.text);
    }

    // The page kept answering: while a slow answer was on its way, and after every failure.
    const auto afterFailure = session.waitForReport("loadPage", std::max({*token, *language, *generation}) + 1);
    EXPECT_TRUE(afterFailure) << session.transcript();
    EXPECT_FALSE(reportAfter("planError", 0)) << session.transcript();
    if (fault.answersArrive) {
        const auto duringWait = session.waitForReport("loadPage");
        ASSERT_TRUE(duringWait);
        EXPECT_LT(duringWait->line, *generation) << "the page answered only once the slow answer came";
    }
    EXPECT_TRUE(session.appRunning());
    // No token reached the page unless one came.
    bool tokenHanded = false;
    for (const auto& report : session.reports()) {
        tokenHanded = tokenHanded || report.name == "triggerEncryption";
    }
    if (!fault.answersArrive) {
        EXPECT_FALSE(tokenHanded);
    }

    session.stopApp();
    UserDefaults stored(session.dataDirectory(), variant);
    EXPECT_FALSE(stored.objectForKey("ai-recipes")) << "the home page of this variant takes no recipe";
    const auto onboardData = stored.dictionaryForKey("onboardData");
    if (fault.answersArrive) {
        ASSERT_TRUE(onboardData);
        EXPECT_TRUE(onboardData->count("languages"));
    } else {
        EXPECT_FALSE(onboardData) << "nothing of a broken answer is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenEndpoints, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pravix::e2e
