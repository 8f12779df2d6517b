#include "Platform/Foundation/Console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::foundation::Console;
using platform::foundation::ConsoleCapture;

TEST(ConsoleTest, PrintWritesTheLineAndALineFeedToStandardOutput) {
    ::testing::internal::CaptureStdout();
    Console::print("Success with data: 12 bytes");
    Console::print("");
    Console::print("  spaced  ");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Success with data: 12 bytes\n\n  spaced  \n");
}

TEST(ConsoleTest, InnermostCaptureTakesTheLinesInsteadOfStandardOutput) {
    ::testing::internal::CaptureStdout();
    std::vector<std::string> outer;
    {
        ConsoleCapture outerCapture;
        Console::print("one");
        std::optional<ConsoleCapture> inner;
        inner.emplace();
        Console::print("two");
        EXPECT_EQ(inner->lines(), (std::vector<std::string>{"two"}));
        inner.reset();
        Console::print("three");
        outer = outerCapture.lines();
        outerCapture.clear();
        EXPECT_TRUE(outerCapture.lines().empty());
    }
    Console::print("four");
    EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "four\n");
}

TEST(ConsoleTest, CapturesMayEndOutOfOrder) {
    auto* first = new ConsoleCapture();
    ConsoleCapture second;
    delete first;  // unlinked from under `second`
    Console::print("to second");
    EXPECT_EQ(second.lines(), (std::vector<std::string>{"to second"}));
}

}  // namespace
