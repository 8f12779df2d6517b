// A page whose web process dies comes back by itself, in the real window: the recipe variant's
// first-run onboarding page (which has no close control) is killed and used again.
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

// The web processes that `app` started (its descendants; WebKit may run them inside a sandbox).
std::vector<pid_t> webProcessesOf(pid_t app) {
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the name may hold spaces and brackets, so read after the last ')'.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        const auto pid = static_cast<pid_t>(std::stol(name));
        parents[pid] = parent;
        names[pid] = line.substr(open + 1, close - open - 1);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, name] : names) {
        if (name.rfind("WebKitWebProces", 0) != 0) continue;
        for (pid_t up = parents[pid]; up > 1; up = parents.count(up) ? parents[up] : 0) {
            if (up == app) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

// The lines from `from` on that tell of the end of a web process of `page`.
std::size_t endsTold(const std::vector<std::string>& lines, std::size_t from, const std::string& page) {
    std::size_t count = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find("the web process of ") != std::string::npos && lines[i].find(page) != std::string::npos) ++count;
    }
    return count;
}

using PageRecovery = WindowTest;

TEST_F(PageRecovery, AKilledWebProcessLoadsItsPageAgainAndThePageWorks) {
    session.setPlan({{"onboarding", json::array({{{"locate", json::array({"saveAnswers"})}}})}});
    open("com.dovrel.halbrin");
    expectLocated("saveAnswers");
    const auto app = session.appProcessId();
    ASSERT_TRUE(app);
    const std::vector<pid_t> killed = webProcessesOf(*app);
    ASSERT_FALSE(killed.empty()) << "no web process of the app was found";
    const std::size_t before = session.outputLines().size();
    for (const pid_t pid : killed) {
        ASSERT_EQ(::kill(pid, SIGKILL), 0) << pid;
    }

    // One line for the onboarding page, and the page back from its start (its plan runs again).
    std::optional<std::size_t> said;
    for (std::size_t from = before; (said = session.waitForLine(" crashed; loading the page again", from)); from = *said + 1) {
        if (session.outputLines()[*said].find("onboarding.html") != std::string::npos) break;
    }
    ASSERT_TRUE(said) << session.transcript();
    EXPECT_EQ(session.outputLines()[*said].rfind("the web process of file://", 0), 0u) << session.outputLines()[*said];
    const PageReport located = expectLocated("saveAnswers", *said + 1);
    EXPECT_EQ(endsTold(session.outputLines(), before, "onboarding.html"), 1u) << session.transcript();

    // It works as before: its button ends the first run.
    const WindowPicture shown = user.waitForPicture([&](const WindowPicture& p) {
        return shareNear(p, located.detail["saveAnswers"], themeOrange) > 0.05;
    });
    keep(shown, "loaded-again");
    clickLocated(located.detail["saveAnswers"]);
    EXPECT_TRUE(session.waitForLine(" parameters can be saved", *said)) << session.transcript();
    EXPECT_TRUE(session.appRunning());
}

}  // namespace
}  // namespace pravix::e2e
