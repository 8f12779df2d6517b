/*
 * Runs one end-to-end session of the app in a private temporary folder and watches how it ends.
 * The constructor copies the resources and writes a random key, and startEndpoints starts the
 * endpoints process and writes a configuration that points at it. launch then starts the app with
 * the data, resources, config and pictures paths. The wait and query methods read the app's
 * console lines, including the navigation reports its pages print. stopApp, and so the destructor,
 * fails the running test when the app ended on its own, was killed by another signal, or wrote a
 * sanitizer report since its launch.
 */
#include "tests/e2e/AppSession.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "Platform/Foundation/UserDefaults.h"

namespace pravix::e2e {

namespace {

// Path segment that marks a page report; the report's name and its percent-encoded JSON follow it,
// separated by one slash.
constexpr const char* reportMark = "/e2e-report/";

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives nothing for lines that lack the leading mark, the report segment or a slash after the
// name. For example, a line with ".../e2e-report/loadPage/%7B%7D" gives name "loadPage" and detail
// {}.
std::optional<PageReport> parseReport(const std::string& line, std::size_t index) {
    // Only the app's echo of a navigation counts, not a line that merely quotes one.
    if (line.rfind("\u2728", 0) != 0) {
        return std::nullopt;
    }
    const std::size_t mark = line.find(reportMark);
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    const std::string rest = line.substr(mark + std::string(reportMark).size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    PageReport report;
    report.name = rest.substr(0, slash);
    // With exceptions off, malformed JSON gives a discarded value instead of throwing, so a bad
    // report cannot abort the test.
    report.detail = nlohmann::json::parse(percentDecoded(rest.substr(slash + 1)), nullptr, false);
    report.line = index;
    return report;
}

// Joins the last `count` lines, each ending in a newline; with 200 lines and count 120, it starts
// at index 80, and with fewer lines it takes them all.
std::string lastLines(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    const std::size_t first = lines.size() > count ? lines.size() - count : 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        text += lines[i] + "\n";
    }
    return text;
}

}  // namespace

// Each "%" followed by two hex digits becomes one byte, so "a%2Fb" gives "a/b". A "%" without two
// hex digits after it, as in "%zz" or a trailing "%4", is copied unchanged.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each path lies under the session's own temporary folder, so several sessions never share state.
// The key is 32 bytes from std::random_device, and key.pem holds those raw bytes.
AppSession::AppSession()
    : dataDirectory_(temp_.path() / "data"),
      resourcesDirectory_(temp_.path() / "Resources"),
      configFile_(temp_.path() / "config.json") {
    std::filesystem::create_directories(dataDirectory_);
    prepareResources();
    std::random_device device;
    for (int i = 0; i < 32; ++i) {
        key_.push_back(static_cast<std::uint8_t>(device()));
    }
    std::ofstream(temp_.path() / "key.pem", std::ios::binary)
        .write(reinterpret_cast<const char*>(key_.data()), static_cast<std::streamsize>(key_.size()));
}

// The check in stopApp needs app_ to still exist, so it runs first; the app is then released
// before the endpoints process.
AppSession::~AppSession() {
    stopApp();
    app_.reset();
    endpoints_.reset();
}

void AppSession::prepareResources() {
    // A copy, not links: the app trusts commands only from pages whose real path lies inside the
    // resources folder it was given.
    std::filesystem::copy(PRAVIX_E2E_RESOURCES_DIR, resourcesDirectory_, std::filesystem::copy_options::recursive);
}

// Port 0 lets the system choose a free port, so the real port is read back from the first line
// that starts with the prefix. For example, "...127.0.0.1:41234" gives 41234. The configuration
// can only be written after that, because the child writes endpoints.json itself.
bool AppSession::startEndpoints(const std::vector<std::string>& extraArguments) {
    const auto written = temp_.path() / "endpoints.json";
    std::vector<std::string> arguments = {PRAVIX_E2E_ENDPOINTS, "--port", "0", "--write-config", written.string()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    endpoints_ = ChildProcess::start(arguments, {}, temp_.path() / "endpoints.err", problem_);
    if (!endpoints_) {
        return false;
    }
    const std::string prefix = "pravix-endpoints listening on http://127.0.0.1:";
    auto line = endpoints_->waitForLine([&](const std::string& text) { return text.rfind(prefix, 0) == 0; }, patience);
    if (!line) {
        problem_ = "the endpoint stand-in did not start:\n" + readFile(temp_.path() / "endpoints.err");
        return false;
    }
    port_ = static_cast<std::uint16_t>(std::stoi(endpoints_->lines()[*line].substr(prefix.size())));
    writeConfiguration();
    return true;
}

void AppSession::writeConfiguration() {
    // Throws if endpoints.json is missing or invalid, so setConfig needs startEndpoints to have
    // succeeded first.
    nlohmann::json config = nlohmann::json::parse(readFile(temp_.path() / "endpoints.json"));
    config["keyFilePath"] = (temp_.path() / "key.pem").string();
    // The overrides replace top-level keys, so they win even over keyFilePath.
    config.update(configOverrides_);
    std::ofstream(configFile_) << config.dump(2) << "\n";
}

void AppSession::setConfig(const std::string& key, const nlohmann::json& value) {
    configOverrides_[key] = value;
    writeConfiguration();
}

void AppSession::writeResource(const std::string& relative, const std::string& contents) {
    const auto path = resourcesDirectory_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// Uses port_, which stays 0 until startEndpoints has read the real port.
std::string AppSession::sampleImage(int number) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/images/sample-" + std::to_string(number) + ".png";
}

void AppSession::seedFirstRunAnswers(const std::string& bundleIdentifier, bool onboardingToo) {
    platform::foundation::UserDefaults defaults(dataDirectory_, bundleIdentifier);
    defaults.set(std::string("en"), "selected_language");
    if (onboardingToo) {
        defaults.set(std::string("%7B%22goal%22%3A%22e2e%22%7D"), "onboardPrefs");
    }
}

// Rewrites the plan script in full, so each call replaces any earlier plan.
void AppSession::setPlan(const nlohmann::json& pages) {
    const nlohmann::json plan = {{"pages", pages}};
    std::ofstream(resourcesDirectory_ / "Pages" / "e2e-plan.js") << "window.pravixE2EPlan = " << plan.dump() << ";\n";
}

bool AppSession::launch(const std::string& bundleIdentifier, const std::vector<std::string>& extraArguments) {
    if (!std::filesystem::exists(resourcesDirectory_ / "Pages" / "e2e-plan.js")) {
        setPlan(nlohmann::json::object());  // the pages report only when a plan is there
    }
    // The app keeps its state (web storage included) in the data folder and saves pictures in the
    // test's folder. The home folder stays the user's: a fresh one costs seconds of font and
    // graphics cache building in every run.
    stopApp();
    std::vector<std::string> arguments = {appProgram_.string(),
                                          "--bundle-id", bundleIdentifier,
                                          "--data-dir", dataDirectory_.string(),
                                          "--resources", resourcesDirectory_.string(),
                                          "--config", configFile_.string(),
                                          "--pictures-dir", (temp_.path() / "pictures").string()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // Under Xvfb there is no session bus, so no accessibility bus: the bridge stays off in GTK and
    // in the web processes (an empty bus address), as scripts/run.sh does.
    errorsBefore_ = readFile(temp_.path() / "app.err").size();
    appChecked_ = false;
    exitAwaited_ = false;
    // std::map::insert keeps existing keys, so setAppEnvironment cannot override these two
    // variables.
    std::map<std::string, std::string> environment = {{"GTK_A11Y", "none"}, {"WEBKIT_A11Y_BUS_ADDRESS", ""}};
    environment.insert(appEnvironment_.begin(), appEnvironment_.end());
    app_ = ChildProcess::start(arguments, environment, temp_.path() / "app.err", problem_);
    return app_ != nullptr;
}

// The app's state is read before the stop, because afterwards it has ended either way. appChecked_
// limits the check to once per launch, so the destructor does not report again after an explicit
// stop.
void AppSession::stopApp() {
    if (!app_) {
        return;
    }
    const bool endedBeforeStop = !app_->running();
    app_->stop();
    if (appChecked_) {
        return;
    }
    appChecked_ = true;
    if (const std::string problem = endingProblem(endedBeforeStop); !problem.empty()) {
        ADD_FAILURE() << problem << "\n" << transcript();
    }
}

// A signal is normal only when the app was still running at the stop and the signal is SIGTERM or
// SIGKILL. Any exit code counts as a failure unless waitForAppExit saw the exit. A sanitizer line
// is added in every case.
std::string AppSession::endingProblem(bool endedBeforeStop) const {
    std::string problem;
    if (const auto signal = app_->endingSignal()) {
        // Only the stop's own signals are a normal end.
        if (endedBeforeStop || (*signal != SIGTERM && *signal != SIGKILL)) {
            problem = std::string("the app was ended by signal ") + std::to_string(*signal) + " (" + strsignal(*signal) +
                      ")" + (endedBeforeStop ? " during the test" : "");
        }
    } else if (const auto code = app_->exitCode(); code && !exitAwaited_) {
        // The stop's SIGTERM ends the app by the signal (its console passes it on), never by an exit:
        // an exit was the app's own, also when it came just as the stop did.
        problem = "the app ended by itself during the test, with exit code " + std::to_string(*code);
    }
    // A report goes to standard error whatever ends the process afterwards (the stop may even
    // have cut it short).
    const std::string errors = readFile(temp_.path() / "app.err");
    // If the file is no longer than at launch, there is nothing new to scan.
    std::istringstream in(errors.size() > errorsBefore_ ? errors.substr(errorsBefore_) : std::string());
    for (std::string line; std::getline(in, line);) {
        const std::size_t error = line.find("ERROR: ");
        // Matches "ERROR: " with "Sanitizer" after it, or "runtime error:". Only the first such
        // line goes into the message.
        if ((error != std::string::npos && line.find("Sanitizer", error) != std::string::npos) ||
            line.find("runtime error:") != std::string::npos) {
            problem += (problem.empty() ? "" : "; ") + std::string("the app wrote a sanitizer report: ") + line;
            break;
        }
    }
    return problem;
}

std::optional<pid_t> AppSession::appProcessId() const {
    if (!app_) {
        return std::nullopt;
    }
    return app_->pid();
}

bool AppSession::appRunning() { return app_ && app_->running(); }

// Polls every 50 ms and drains output between checks. exitAwaited_ is set only when the app really
// ended, so a timeout still leaves a later exit counted as the app's own.
std::optional<int> AppSession::waitForAppExit(std::chrono::milliseconds timeout) {
    if (!app_) {
        return std::nullopt;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (app_->running() && std::chrono::steady_clock::now() < end) {
        app_->drain();
        std::this_thread::sleep_for(50ms);
    }
    exitAwaited_ = !app_->running();
    return app_->exitCode();
}

// Inside the predicate only the name matters, so index 0 is passed. The matched line is parsed
// again with its real index so the report carries its position.
std::optional<PageReport> AppSession::waitForReport(const std::string& name, std::size_t from,
                                                    std::chrono::milliseconds timeout) {
    if (!app_) {
        return std::nullopt;
    }
    auto line = app_->waitForLine(
        [&](const std::string& text) {
            auto report = parseReport(text, 0);
            return report && report->name == name;
        },
        timeout, from);
    if (!line) {
        return std::nullopt;
    }
    return parseReport(app_->lines()[*line], *line);
}

std::optional<std::size_t> AppSession::waitForLine(const std::string& text, std::size_t from,
                                                   std::chrono::milliseconds timeout) {
    if (!app_) {
        return std::nullopt;
    }
    return app_->waitForLine([&](const std::string& line) { return line.find(text) != std::string::npos; }, timeout,
                             from);
}

// Searches the endpoints process's output from its first line, so a line printed before the call
// still counts.
bool AppSession::waitForEndpointLine(const std::string& text, std::chrono::milliseconds timeout) {
    return endpoints_ &&
           endpoints_->waitForLine([&](const std::string& line) { return line.find(text) != std::string::npos; },
                                   timeout, 0);
}

// Each report's line is its index in the app's full console output, the same numbering that
// waitForReport and waitForLine take as `from`.
std::vector<PageReport> AppSession::reports() {
    std::vector<PageReport> result;
    if (!app_) {
        return result;
    }
    app_->drain();
    const auto& lines = app_->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto report = parseReport(lines[i], i)) {
            result.push_back(std::move(*report));
        }
    }
    return result;
}

std::vector<std::string> AppSession::outputLines() {
    if (!app_) {
        return {};
    }
    app_->drain();
    return app_->lines();
}

std::string AppSession::errorOutput() const {
    return readFile(temp_.path() / "app.err");
}

bool AppSession::sawLine(const std::string& text) {
    if (!app_) {
        return false;
    }
    app_->drain();
    for (const auto& line : app_->lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Takes the last 120 console lines, the last 40 lines of app.err, and the last 30 lines of the
// endpoints process. app.err is read in full here, not only from the current launch, so earlier
// runs can show up.
std::string AppSession::transcript() {
    std::string text;
    if (app_) {
        app_->drain();
        text += "--- app output (last lines) ---\n" + lastLines(app_->lines(), 120);
    }
    text += "--- app errors ---\n" + lastLines([&] {
        std::vector<std::string> lines;
        std::istringstream in(readFile(temp_.path() / "app.err"));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }(), 40);
    if (endpoints_) {
        endpoints_->drain();
        text += "--- endpoint stand-in ---\n" + lastLines(endpoints_->lines(), 30);
    }
    return text;
}

}  // namespace pravix::e2e
