#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/Patience.h"
#include "tests/support/TempDir.h"

namespace pravix::e2e {

using namespace std::chrono_literals;

// What a page told the test: the pages report each call the app makes on them (and their own
// load) by navigating to "<bridge host>/e2e-report/<name>/<JSON>", which the app prints.
struct PageReport {
    std::string name;
    nlohmann::json detail;
    std::size_t line = 0;  // index of the console line
};

// One run of the real app (`pravix` in the X server of the test) against the endpoint stand-in:
// a private data folder, a copy of the app's resources with a test plan next to the pages, a key
// file of the test's own and a configuration that points the app at the stand-in.
class AppSession {
public:
    static constexpr const char* bridgeHost = "bridge.pravix.invalid";

    AppSession();
    ~AppSession();

    // Starts the endpoint stand-in with `extraArguments` (e.g. {"--fault", "slow"}, or who approves
    // sign-ins); false (with a message in `problem()`) when it does not answer.
    bool startEndpoints(const std::vector<std::string>& extraArguments = {});
    // A sample image URL of the stand-in.
    std::string sampleImage(int number) const;

    // Answers the first-run questions in advance (the language, and the onboarding unless
    // `onboardingToo` is false), so that nothing covers the home page.
    void seedFirstRunAnswers(const std::string& bundleIdentifier, bool onboardingToo = true);
    // The steps each page runs once it has loaded: {"<page name>": [step, ...]}.
    void setPlan(const nlohmann::json& pages);
    // Adds a file to the app's resources (a page of the test's own, say), relative to their folder.
    void writeResource(const std::string& relative, const std::string& contents);
    // Sets one key of the app's configuration over what the stand-in wrote.
    void setConfig(const std::string& key, const nlohmann::json& value);

    // Sets a variable of the app's environment (for the next launch).
    void setAppEnvironment(const std::string& name, const std::string& value) { appEnvironment_[name] = value; }
    // Starts the app; false when it cannot be started. An app started before is stopped first
    // (see stopApp).
    bool launch(const std::string& bundleIdentifier, const std::vector<std::string>& extraArguments = {});
    // Stops the app (and leaves the endpoint stand-in running). The test fails when the app died
    // on its way: it had ended by itself (unless waitForAppExit saw it exit), a signal other than
    // the stop's ended it, or it wrote a sanitizer's report. The destructor stops it so too.
    void stopApp();
    // From the next launch on, runs `program` (given the app's arguments) in the app's place: for
    // the tests of this harness.
    void replaceAppProgram(std::filesystem::path program) { appProgram_ = std::move(program); }
    // The running app's process id, if it runs.
    std::optional<pid_t> appProcessId() const;
    // The app has been started and has not ended.
    bool appRunning();
    // Waits up to `timeout` for the app to end by itself; its exit code, if it exited.
    std::optional<int> waitForAppExit(std::chrono::milliseconds timeout);

    // Waits for the next report of that name at or after console line `from`.
    std::optional<PageReport> waitForReport(const std::string& name, std::size_t from = 0,
                                            std::chrono::milliseconds timeout = patience);
    // Waits for a console line that contains `text`, at or after line `from`.
    std::optional<std::size_t> waitForLine(const std::string& text, std::size_t from = 0,
                                           std::chrono::milliseconds timeout = patience);
    // Waits for a line of the endpoint stand-in that contains `text` (what it was asked for).
    bool waitForEndpointLine(const std::string& text, std::chrono::milliseconds timeout = patience);
    // Every report read so far, in order.
    std::vector<PageReport> reports();
    // Every line the app printed so far, and what it wrote to its standard error.
    std::vector<std::string> outputLines();
    std::string errorOutput() const;
    bool sawLine(const std::string& text);

    // What the app and the stand-in printed, for failure messages.
    std::string transcript();
    // What went wrong in a step that returned false.
    const std::string& problem() const { return problem_; }

    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
    const std::filesystem::path& resourcesDirectory() const { return resourcesDirectory_; }
    const std::filesystem::path& workDirectory() const { return temp_.path(); }
    const std::vector<std::uint8_t>& key() const { return key_; }

private:
    void prepareResources();
    void writeConfiguration();
    // Why the app's run counts as a failure, or nothing; `endedBeforeStop`: it had ended when the
    // stop came.
    std::string endingProblem(bool endedBeforeStop) const;

    test::TempDir temp_;
    std::filesystem::path dataDirectory_;
    std::filesystem::path resourcesDirectory_;
    std::filesystem::path configFile_;
    std::vector<std::uint8_t> key_;
    std::unique_ptr<ChildProcess> endpoints_;
    std::unique_ptr<ChildProcess> app_;
    std::filesystem::path appProgram_ = PRAVIX_E2E_APP;
    bool appChecked_ = false;      // the running app's ending has been looked at
    bool exitAwaited_ = false;     // the test waited for the app to exit by itself
    std::size_t errorsBefore_ = 0;  // what the standard error file held at the launch
    std::uint16_t port_ = 0;
    std::string problem_;
    nlohmann::json configOverrides_ = nlohmann::json::object();
    std::map<std::string, std::string> appEnvironment_;
};

// Percent-decoding as the pages' encodeURIComponent needs it (UTF-8 bytes kept as they are).
std::string percentDecoded(const std::string& text);

}  // namespace pravix::e2e
