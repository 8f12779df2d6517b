#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/AppSession.h"

namespace pravix::e2e {

// Each test runs the app once against its own endpoint stand-in.
class E2eTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.startEndpoints()) << session.problem(); }

    // Launches the variant with its first-run questions already answered, so the home page is
    // what shows.
    void launch(const std::string& variant) {
        session.seedFirstRunAnswers(variant);
        ASSERT_TRUE(session.launch(variant)) << session.problem();
    }

    // Waits for a report and fails the test with the transcript when none comes.
    PageReport expectReport(const std::string& name, std::size_t from = 0) {
        auto report = session.waitForReport(name, from);
        if (!report) {
            ADD_FAILURE() << "the page reported no \"" << name << "\"\n" << session.transcript();
            return {};
        }
        return *report;
    }

    AppSession session;
};

}  // namespace pravix::e2e
