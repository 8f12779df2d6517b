// The real-window benchmark: the real app (`pravix`) and the bare WebKitGTK program
// (pravix-bare-webview) show the same page in a window, and the page drives the same round trips
// through each, in interleaved pairs:
//  - page command round trip: the page navigates to the bridge URL "/regenerate" and the program
//    answers by calling the page's "reloadPage()", which sends the next one;
//  - "encryptPayload" round trip: the page posts a text, the program encrypts it and answers through
//    "handleEncryptedPayload", which posts the next;
//  - cold start: the app's `--screenshot` run to the picture, against the bare program exiting on
//    its first painted frame after the load;
//  - peak memory: the largest resident size of each program's own process during the command run.
// Each round trip is timed in the program itself, by a shim (LD_PRELOAD) that notes when the answer
// is handed to WebKit; the page's own clock is too coarse. Needs a display (run it under xvfb-run).
//
//   pravix-window-bench --app PRAVIX --bare BARE --shim SHIM.so --resources DIR
//                       [--pairs N] [--rounds N] [--text-bytes N] [--warm-up 0|1] [--table FILE]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioTable.h"

// Each child's environment is built from this list of the benchmark's own variables, so PATH,
// DISPLAY and the rest pass through to it.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pravix::bench::figure;

// Both programs and the page plan get this host. A name under the reserved .invalid domain never
// resolves, so a navigation to it that a program lets through cannot reach a server.
constexpr const char* bridgeHost = "bridge.pravix.invalid";

// Filled from the command line. Fields keep these defaults when their flag is absent, and main
// refuses rounds below 3 and pairs below 1.
struct Options {
    fs::path app;
    fs::path bare;
    fs::path shim;
    fs::path resources;
    int pairs = 5;
    // The page runs this many round trips, and the shim waits for exactly this many marks before
    // it writes its file.
    int rounds = 300;
    // Goes into the encrypt plan as the text size and into the table row's label.
    int textBytes = 1024;
    bool warmUp = true;
    fs::path table;
};

// One program run: its exit, how long it ran, its peak resident size, and the moments the shim noted.
struct Outcome {
    std::string problem;  // empty when the run did what it was for
    // Wall time from spawn until the child exits or the shim's file appears, whichever comes
    // first.
    double seconds = 0;
    // The peak resident size of the spawned process itself, as wait4 reports it.
    long peakKiB = 0;
    std::vector<long long> moments;
};

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, so callers
// see no lines or no numbers.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the last count lines, each indented by four spaces. With 25 lines and count 10, copying
// starts at index 15; with fewer lines than count, it starts at 0.
std::string lastLines(const fs::path& path, std::size_t count) {
    std::vector<std::string> lines;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        text += "    " + lines[i] + "\n";
    }
    return text;
}

// Runs the measurements. The constructor prepares a scratch copy of the resources, run drives all
// launches, and each launch goes start, then writePlan and the environment, then launch.
class Bench {
public:
    // prepare runs during construction, so a failed copy or write throws here and main reports it
    // with exit 1.
    explicit Bench(Options options) : options_(std::move(options)) { prepare(); }

    int run();

private:
    enum class Program { App, Bare };
    enum class Mode { Idle, Command, Encrypt };

    void prepare();
    void writePlan(Mode mode);
    std::vector<std::string> arguments(Program program, bool screenshot, int run) const;
    Outcome start(Program program, Mode mode, int run);
    Outcome launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const fs::path& timesFile, double timeoutSeconds, const std::string& name);

    Options options_;
    // Owns the folder that holds the resources copy, key, config, plan, outputs, shim files and
    // pictures.
    pravix::bench::ScratchFolder scratch_;
    fs::path resources_;
    fs::path key_;
    fs::path config_;
};

void Bench::prepare() {
    // Both programs load the page from this copy, so they see identical resources.
    resources_ = scratch_.path() / "Resources";
    // A copy, not a link: the app trusts commands only from pages inside its resources folder.
    fs::copy(options_.resources, resources_, fs::copy_options::recursive);
    // Puts the page at PRAVIX_BENCH_PAGE into the copy under the name both programs are pointed
    // at.
    pravix::bench::writeFile(resources_ / "Pages" / "anime-pixmo-prompt.html",
                             readText(PRAVIX_BENCH_PAGE));
    key_ = scratch_.path() / "key.pem";
    // Builds 32 bytes from their index, so every run writes the same key. The app reads it through
    // keyFilePath and the bare program through --key.
    std::string key(32, '\0');
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<char>(13 * i + 5);
    }
    pravix::bench::writeFile(key_, key);
    // Endpoints on a closed local port: the launch-token request fails at once, off the network.
    config_ = scratch_.path() / "config.json";
    pravix::bench::writeFile(config_, "{\"keyFilePath\": \"" + key_.string() +
                                          "\", \"tokenBaseURL\": \"http://127.0.0.1:9\","
                                          " \"generationBaseURL\": \"http://127.0.0.1:9\","
                                          " \"onboardingBaseURL\": \"http://127.0.0.1:9\"}\n");
}

// Rewritten before every launch, so each launch sees the plan of its own mode. Launches run one at
// a time, so a plan is never changed while a program uses it.
void Bench::writePlan(Mode mode) {
    const char* name = mode == Mode::Command ? "command" : mode == Mode::Encrypt ? "encrypt" : "idle";
    pravix::bench::writeFile(resources_ / "Pages" / "bench-plan.js",
                             "window.pravixBenchPlan = {mode: \"" + std::string(name) + "\", rounds: " +
                                 std::to_string(options_.rounds) + ", textBytes: " +
                                 std::to_string(options_.textBytes) + ", bridgeHost: \"" + bridgeHost + "\"};\n");
}

// screenshot is true only for idle runs. The run number gives each app cold start its own picture
// file.
std::vector<std::string> Bench::arguments(Program program, bool screenshot, int run) const {
    if (program == Program::Bare) {
        std::vector<std::string> arguments = {options_.bare.string(), "--page",
                                              (resources_ / "Pages" / "anime-pixmo-prompt.html").string(),
                                              "--bridge-host", bridgeHost, "--key", key_.string()};
        if (screenshot) {
            arguments.push_back("--exit-on-first-frame");
        }
        return arguments;
    }
    std::vector<std::string> arguments = {options_.app.string(),
                                          "--bundle-id", "com.dovrel.tessaly",
                                          "--data-dir", (scratch_.path() / "data").string(),
                                          "--resources", resources_.string(),
                                          "--config", config_.string(),
                                          "--pictures-dir", (scratch_.path() / "pictures").string(),
                                          "--set-default", "selected_language=en",
                                          "--set-default", "onboardPrefs=%7B%22goal%22%3A%22bench%22%7D"};
    if (screenshot) {
        arguments.push_back("--screenshot");
        arguments.push_back((scratch_.path() / ("picture-" + std::to_string(run) + ".png")).string());
    }
    return arguments;
}

Outcome Bench::start(Program program, Mode mode, int run) {
    writePlan(mode);
    // Names the run's files, for example "bare-encrypt-3". Idle runs are named "start".
    const std::string name = std::string(program == Program::App ? "app" : "bare") + "-" +
                             (mode == Mode::Command ? "command" : mode == Mode::Encrypt ? "encrypt" : "start") + "-" +
                             std::to_string(run);
    std::vector<std::string> environment = {"NO_AT_BRIDGE=1"};
    fs::path timesFile;
    // Only timed modes load the shim. Idle runs are measured by wall time to their own exit and
    // keep timesFile empty.
    if (mode != Mode::Idle) {
        timesFile = scratch_.path() / (name + ".times");
        environment.push_back("LD_PRELOAD=" + options_.shim.string());
        // The shim compares this text with the start of each script handed to WebKit, so only
        // calls of that page function count.
        environment.push_back(std::string("PRAVIX_BENCH_MARK=") +
                              (mode == Mode::Command ? "reloadPage(" : "handleEncryptedPayload("));
        environment.push_back("PRAVIX_BENCH_MARKS=" + std::to_string(options_.rounds));
        environment.push_back("PRAVIX_BENCH_TIMES=" + timesFile.string());
        // A sanitized build must accept the shim loaded ahead of its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Any ASAN_OPTIONS already set are kept, with the new option appended after a colon.
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                              "verify_asan_link_order=0");
    }
    // Every run gets 180 seconds before it counts as stuck.
    return launch(arguments(program, mode == Mode::Idle, run), environment, timesFile, 180.0, name);
}

// Builds argv and envp, spawns the program in its own process group, waits for exit, for the
// shim's file or for the timeout, then ends the group and judges the run.
Outcome Bench::launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      const fs::path& timesFile, double timeoutSeconds, const std::string& name) {
    Outcome outcome;
    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The key is the text before the first "=". An inherited entry whose key the run sets
        // itself is dropped, so the run's own value is the only one.
        const std::string key = text.substr(0, text.find('='));
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& own) { return own.rfind(key + "=", 0) == 0; });
        if (!replaced) {
            environmentTexts.push_back(text);
        }
    }
    environmentTexts.insert(environmentTexts.end(), environment.begin(), environment.end());
    // These pointers point into arguments and environmentTexts, which must outlive posix_spawn.
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& text : environmentTexts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    const fs::path output = scratch_.path() / (name + ".out");
    const fs::path errors = scratch_.path() / (name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to files named after the run, truncated each time. Their tails are
    // attached to a problem.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group id of 0 makes the child lead a new group, so kill(-pid) also reaches the
    // processes it starts.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = 0;
    // Taken just before the spawn, so seconds includes process start-up.
    const auto started = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        outcome.problem = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return outcome;
    }
    // This descriptor becomes readable when the child exits, which lets poll wake at the exit
    // itself.
    const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    bool exited = false;
    bool timesWritten = false;
    // Stops on exit, on the shim's file appearing, or on the timeout.
    while (!exited && !timesWritten) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (elapsed > timeoutSeconds) {
            break;
        }
        // Wakes at the exit itself; the shim's file is looked for every few milliseconds.
        pollfd exitEvent{exitFd, POLLIN, 0};
        // Waits 5 ms between checks of the shim's file and 100 ms when there is no file to watch.
        exited = ::poll(&exitEvent, 1, timesFile.empty() ? 100 : 5) > 0;
        // The shim renames its ".part" file only after writing it, so the final name existing
        // means the numbers are complete.
        timesWritten = !timesFile.empty() && fs::exists(timesFile);
    }
    // Taken before any signal, so the time excludes teardown.
    const auto ended = Clock::now();
    // A timed run is still alive once its file appears, so the group is told to end here as well.
    if (!exited) {
        ::kill(-pid, SIGTERM);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ::kill(-pid, SIGKILL);  // what is left of the group: the engine's own processes
    ::close(exitFd);
    outcome.seconds = std::chrono::duration<double>(ended - started).count();
    // On Linux, ru_maxrss is in kilobytes.
    outcome.peakKiB = usage.ru_maxrss;

    // A timed run is judged by its file alone. Its exit status is ignored because the run was
    // ended on purpose.
    if (!timesFile.empty()) {
        std::istringstream in(readText(timesFile));
        // Reads numbers until the first one that does not parse.
        for (long long moment = 0; in >> moment;) {
            outcome.moments.push_back(moment);
        }
        if (!timesWritten) {
            outcome.problem = name + ": the page did not finish its round trips";
        }
    } else if (!exited) {
        outcome.problem = name + ": did not exit";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.problem = name + ": ended with status " + std::to_string(status);
    }
    if (!outcome.problem.empty()) {
        outcome.problem += "\n  output:\n" + lastLines(output, 10) + "  errors:\n" + lastLines(errors, 20);
    }
    return outcome;
}

// Sorts a copy and interpolates between neighbours. With 5 values and fraction 0.99, position is
// 3.96 and the result is v[3] + 0.96 × (v[4] − v[3]). Fraction 0.5 gives the median, 1.0 gives the
// maximum, and an empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double position = fraction * static_cast<double>(values.size() - 1);
    const auto lower = static_cast<std::size_t>(std::floor(position));
    const auto upper = static_cast<std::size_t>(std::ceil(position));
    return values[lower] + (values[upper] - values[lower]) * (position - static_cast<double>(lower));
}

// The gaps between answers, after the first tenth of the run (the page and the engine warming up).
void addRoundTrips(const Outcome& outcome, std::vector<double>& into) {
    // Drops a tenth of the run plus one. With 300 moments, skip is 31 and gaps are taken for i =
    // 31 to 299, which is 269 gaps in nanoseconds. With no moments, nothing is added.
    const std::size_t skip = outcome.moments.size() / 10 + 1;
    for (std::size_t i = skip; i < outcome.moments.size(); ++i) {
        into.push_back(static_cast<double>(outcome.moments[i] - outcome.moments[i - 1]));
    }
}

// The ratio is app over bare. The verdict is "yes" when the ratio is at most goal, and "-" when
// there is no goal. The tail goes in parentheses only when tailName is given.
std::string row(const std::string& path, double app, double appTail, double bare, double bareTail,
                const std::string& tailName, const std::string& unit, std::optional<double> goal) {
    const double ratio = app / bare;
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    char goalText[32] = "-";
    if (goal) {
        std::snprintf(goalText, sizeof goalText, "<= %.2f", *goal);
    }
    const auto cell = [&](double median, double tail) {
        return figure(median, unit) + (tailName.empty() ? "" : " (" + tailName + " " + figure(tail, unit) + ")");
    };
    return "| " + path + " | " + cell(app, appTail) + " | " + cell(bare, bareTail) + " | " + ratioText + " | " +
           goalText + " | " + (goal ? (ratio <= *goal ? "yes" : "NO") : "-") + " |\n";
}

// The first two fields of /proc/loadavg, the one-minute and five-minute load.
std::string loadAverage() {
    std::istringstream in(readText("/proc/loadavg"));
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

int Bench::run() {
    std::cout << "window benchmark: " << options_.pairs << " interleaved pairs, " << options_.rounds
              << " round trips per run, load average " << loadAverage() << std::endl;
    std::map<std::string, std::vector<double>> samples;
    std::vector<std::string> problems;
    // Records a run's problem and returns true only when the run was clean.
    const auto keep = [&](const Outcome& outcome) {
        if (!outcome.problem.empty()) {
            problems.push_back(outcome.problem);
        }
        return outcome.problem.empty();
    };
    // One start of each first, untimed: caches (fonts, shaders, the page) are warm for both.
    if (options_.warmUp) {
        // A warm-up's problem also counts, and it stops the benchmark before any pair is run.
        keep(start(Program::App, Mode::Idle, 0));
        keep(start(Program::Bare, Mode::Idle, 0));
    }
    // Stops after the first pair in which any run had a problem.
    for (int pair = 1; pair <= options_.pairs && problems.empty(); ++pair) {
        // Alternate which side goes first, so that neither always meets the other's after-effects.
        const std::vector<Program> order = pair % 2 == 1 ? std::vector<Program>{Program::App, Program::Bare}
                                                         : std::vector<Program>{Program::Bare, Program::App};
        for (Program program : order) {
            const std::string side = program == Program::App ? "app" : "bare";
            Outcome command = start(program, Mode::Command, pair);
            if (keep(command)) {
                addRoundTrips(command, samples[side + " command"]);
                // Peak memory comes from the command run only.
                samples[side + " peak"].push_back(static_cast<double>(command.peakKiB));
            }
            Outcome encrypt = start(program, Mode::Encrypt, pair);
            if (keep(encrypt)) {
                addRoundTrips(encrypt, samples[side + " encrypt"]);
            }
            Outcome cold = start(program, Mode::Idle, pair);
            if (keep(cold)) {
                // Converted to nanoseconds so the row uses the same unit as the round trips.
                samples[side + " start"].push_back(cold.seconds * 1e9);
            }
        }
        std::cout << "  pair " << pair << " done, load average " << loadAverage() << std::endl;
    }
    for (const auto& problem : problems) {
        std::cerr << "pravix-window-bench: " << problem << "\n";
    }
    // With any problem, no table is printed and the exit status is 1.
    if (!problems.empty()) {
        return 1;
    }
    // samples[name] creates an empty list for a name never filled, and percentile then gives 0 for
    // it.
    const auto median = [&](const std::string& name) { return percentile(samples[name], 0.5); };
    const auto p99 = [&](const std::string& name) { return percentile(samples[name], 0.99); };
    const auto most = [&](const std::string& name) { return percentile(samples[name], 1.0); };
    std::string table;
    // A goal of 1.10 lets the app's median be at most 10% above the bare program's.
    table += row("page command round trip (page navigates to the bridge URL, program answers with a page function)",
                 median("app command"), p99("app command"), median("bare command"), p99("bare command"), "p99",
                 "ns", 1.10);
    table += row("\"encryptPayload\" round trip, " + std::to_string(options_.textBytes) +
                     "-byte text (message, encrypt, \"handleEncryptedPayload\")",
                 median("app encrypt"), p99("app encrypt"), median("bare encrypt"), p99("bare encrypt"), "p99", "ns",
                 1.10);
    table += row("`--screenshot` run to the picture (bare: exits on its first painted frame after the load)",
                 median("app start"), most("app start"), median("bare start"), most("bare start"), "max", "ns", 1.10);
    // Memory is reported with no goal, so its verdict reads "-".
    table += row("peak memory of the program's own process (command run)", median("app peak"), most("app peak"),
                 median("bare peak"), most("bare peak"), "max", "KiB", std::nullopt);
    std::cout << "\n" << pravix::bench::tableHeader() << table;
    std::cout << "round trips timed: " << samples["app command"].size() << " + " << samples["bare command"].size()
              << " commands, " << samples["app encrypt"].size() << " + " << samples["bare encrypt"].size()
              << " messages; load average " << loadAverage() << std::endl;
    if (!options_.table.empty()) {
        // The table file gets the rows only, without the header.
        std::ofstream(options_.table) << table;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Each option takes the argument after it as its value. An option given last has no value, and
    // the program exits with status 2.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "pravix-window-bench: " << option << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--app") {
            options.app = value;
        } else if (option == "--bare") {
            options.bare = value;
        } else if (option == "--shim") {
            options.shim = value;
        } else if (option == "--resources") {
            options.resources = value;
        } else if (option == "--pairs") {
            options.pairs = std::stoi(value);
        } else if (option == "--rounds") {
            options.rounds = std::stoi(value);
        } else if (option == "--text-bytes") {
            options.textBytes = std::stoi(value);
        } else if (option == "--warm-up") {
            // Any value other than "0" turns the warm-up on.
            options.warmUp = value != "0";
        } else if (option == "--table") {
            options.table = value;
        } else {
            std::cerr << "pravix-window-bench: unknown option " << option << "\n";
            return 2;
        }
    }
    // rounds must be at least 3. With 3 moments, skip is 1 and two gaps remain.
    if (options.app.empty() || options.bare.empty() || options.shim.empty() || options.resources.empty() ||
        options.rounds < 3 || options.pairs < 1) {
        std::cerr << "usage: pravix-window-bench --app PRAVIX --bare BARE --shim SHIM.so --resources DIR"
                     " [--pairs N] [--rounds N>=3] [--text-bytes N] [--warm-up 0|1] [--table FILE]\n";
        return 2;
    }
    // Either an X or a Wayland display is enough.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::cerr << "pravix-window-bench: no display (run it under xvfb-run -a)\n";
        return 2;
    }
    // Exceptions from preparing the scratch folder or from the runs are printed, and the program
    // exits with status 1.
    try {
        Bench bench(options);
        return bench.run();
    } catch (const std::exception& error) {
        std::cerr << "pravix-window-bench: " << error.what() << "\n";
        return 1;
    }
}
