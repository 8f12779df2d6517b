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

    // Waits for the "loaded" report of one page (a page shown over another loads alongside it).
    PageReport expectLoaded(const std::string& page) {
        std::size_t from = 0;
        while (auto report = session.waitForReport("loaded", from)) {
            if (report->detail.is_object() && report->detail.value("page", "") == page) {
                return *report;
            }
            from = report->line + 1;
        }
        ADD_FAILURE() << "the page \"" << page << "\" did not load\n" << session.transcript();
        return {};
    }

    AppSession session;
};

}  // namespace pravix::e2e
