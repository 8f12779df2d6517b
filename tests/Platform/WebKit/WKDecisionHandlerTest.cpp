/*
 * Checks that a WKDecisionHandler is answered only once. A handler is built with a URL, a policy
 * callback and a drop callback. Copies share one answer, so the first policy given through any
 * copy is delivered and a second answer is refused. When the last copy is destroyed unanswered,
 * the drop callback runs once and a console line names the URL.
 */
#include "Platform/Foundation/Console.h"
#include "Platform/WebKit/WKDecisionHandler.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform::webkit {
namespace {

// Records what a handler's two callbacks saw: each delivered policy and how often the drop
// callback ran. Both callbacks capture it by reference, so it must outlive every handler copy.
struct Outcome {
    std::vector<WKNavigationActionPolicy> answers;
    int dropped = 0;
};

WKDecisionHandler makeHandler(Outcome& outcome)
{
    return WKDecisionHandler(
        "https://example.com/page",
        [&outcome](WKNavigationActionPolicy policy) { outcome.answers.push_back(policy); },
        [&outcome] { ++outcome.dropped; });
}

TEST(WKDecisionHandler, TheFirstAnswerIsDeliveredOnceAndCopiesShareIt)
{
    // Both policies go through the same checks, so neither allow nor cancel is treated specially.
    for (auto policy : {WKNavigationActionPolicy::allow, WKNavigationActionPolicy::cancel}) {
        Outcome outcome;
        {
            WKDecisionHandler handler = makeHandler(outcome);
            WKDecisionHandler copy = handler;
            EXPECT_FALSE(handler.isAnswered());
            // Answering through the copy and then seeing isAnswered on the original shows that the
            // two share one answer state.
            copy(policy);
            EXPECT_TRUE(handler.isAnswered());
        }
        // The inner scope has already destroyed both copies, so a drop, if any, would be counted
        // by now.
        ASSERT_EQ(outcome.answers.size(), 1u);
        EXPECT_EQ(outcome.answers[0], policy);
        EXPECT_EQ(outcome.dropped, 0) << "an answered handler is not dropped";
    }
}

TEST(WKDecisionHandlerDeathTest, ASecondAnswerIsRefused)
{
    // The threadsafe style runs the death check in a re-executed child, so the parent's outcome is
    // untouched by the dying call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Outcome outcome;
    WKDecisionHandler handler = makeHandler(outcome);
    handler.cancel();
    // Debug builds stop at the fault; release builds ignore the second answer.
    EXPECT_DEBUG_DEATH(handler.allow(), "answered twice");
    // Whether the child died or the second answer was ignored, the parent's outcome holds only the
    // first answer.
    ASSERT_EQ(outcome.answers.size(), 1u);
    EXPECT_EQ(outcome.answers[0], WKNavigationActionPolicy::cancel);
}

TEST(WKDecisionHandler, ALastCopyDroppedUnansweredIsReportedOnce)
{
    platform::foundation::ConsoleCapture console;
    Outcome outcome;
    {
        WKDecisionHandler handler = makeHandler(outcome);
        // The optional holds a second copy that reset destroys while the first lives, so only the
        // last copy's destruction counts as a drop.
        std::optional<WKDecisionHandler> copy = handler;
        copy.reset();
        EXPECT_EQ(outcome.dropped, 0) << "another copy still holds the answer";
    }
    EXPECT_EQ(outcome.dropped, 1);
    EXPECT_TRUE(outcome.answers.empty());
    // The drop is reported on the console exactly once, and that line carries the handler's URL.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("https://example.com/page"), std::string::npos) << console.lines()[0];
}

}  // namespace
}  // namespace platform::webkit
