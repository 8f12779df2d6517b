// A writer of the user defaults, the favourites and the document store (pravix-store-writer)
// killed with SIGKILL at random moments, round after round on the same stores: during its start-up
// and the opening of the stores, and while it writes. After every kill the stores open without a
// word and hold every write the writer acknowledged; the last round lets the writer acknowledge
// writes before it is killed, so a writer that never acknowledges cannot pass. PRAVIX_KILL_ROUNDS
// sets the number of rounds (25 by default), PRAVIX_KILL_SEED the random seed (printed, so a
// failing run can be repeated).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/FieldCoding.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Features/FavouritesManager.h"
#include "tests/stores/StoreWorkload.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace pravix::stores {
namespace {

using namespace std::chrono_literals;
using platform::foundation::ConsoleCapture;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;

// What the store holds of the workload.
struct StoreState {
    std::vector<std::string> favourites;  // image URLs, oldest first
    std::map<std::string, PropertyList> slots;
    std::map<std::string, platform::firebase::DocumentData> documents;  // slot -> fields

    friend bool operator==(const StoreState&, const StoreState&) = default;
};

platform::firebase::DocumentData documentOf(int round, std::int64_t op) {
    return platform::firebase::fieldCoding::decode(slotDocument(round, op)).value_or(platform::firebase::DocumentData{});
}

// The operation's writes, in the writer's order; `each` sees the state after every one of them.
void apply(StoreState& state, int round, std::int64_t op, const std::function<void(const StoreState&)>& each = {}) {
    const auto step = [&] {
        if (each) {
            each(state);
        }
    };
    if (state.favourites.size() >= favouritesKept) {
        state.favourites.erase(state.favourites.begin());
        step();
    }
    state.favourites.push_back(favouriteURL(round, op));
    step();
    state.slots.insert_or_assign(slotKey(op), slotValue(round, op));
    step();
    state.documents.insert_or_assign(slotKey(op), documentOf(round, op));
    step();
}

// The states the stores may hold after a round that acknowledged `acknowledged` operations: all
// of them done, and the operation in flight done up to any of its writes.
std::vector<StoreState> possibleStates(StoreState state, int round, std::int64_t acknowledged) {
    for (std::int64_t op = 0; op < acknowledged; ++op) {
        apply(state, round, op);
    }
    std::vector<StoreState> states = {state};
    apply(state, round, acknowledged, [&states](const StoreState& after) { states.push_back(after); });
    return states;
}

// Opens the store as the app does and reads the workload's part; `problems` gets what is wrong
// with the store itself (a console line while opening, a list that does not read, files set aside).
StoreState readStore(const std::filesystem::path& dataDir, std::vector<std::string>& problems) {
    StoreState state;
    ConsoleCapture console;
    UserDefaults defaults(dataDir, workloadBundle);
    for (const auto& line : console.lines()) {
        problems.push_back("opening printed: " + line);
    }
    console.clear();
    if (defaults.storePath().empty()) {
        problems.push_back("no store opened");
    }
    if (auto stored = defaults.objectForKey("favorites")) {
        const auto* data = stored->dataIf();
        auto list = data ? platform::foundation::JsonDecoder().decode<std::vector<FavouritesEntityPtr>>(*data)
                         : platform::foundation::JsonResult<std::vector<FavouritesEntityPtr>>(
                               platform::foundation::JsonError{});
        if (!list) {
            problems.push_back("the stored favourites do not read");
        } else {
            for (const auto& entry : *list) {
                state.favourites.push_back(entry->favImageUrl);
                if (entry->favId != favIdFromURL(entry->favImageUrl)) {
                    problems.push_back("favourite " + entry->favImageUrl + " has the id " + entry->favId);
                }
            }
        }
    }
    for (int slot = 0; slot < slots; ++slot) {
        if (auto value = defaults.objectForKey(slotKey(slot))) {
            state.slots.emplace(slotKey(slot), *value);
        }
    }
    if (defaults.objectForKey("favorites.unreadable")) {
        problems.push_back("the favourites were kept aside as unreadable");
    }
    {
        platform::firebase::SqliteDocumentStore documents(platform::firebase::Firestore::embeddedFile(dataDir));
        for (int slot = 0; slot < slots; ++slot) {
            const auto answer = documents.read({documentCollection, slotKey(slot)});
            if (answer.error) {
                problems.push_back("the document of " + slotKey(slot) + " does not read: " + answer.error->description());
            } else if (answer.data) {
                state.documents.emplace(slotKey(slot), *answer.data);
            }
        }
        for (const auto& line : console.lines()) {
            problems.push_back("opening printed: " + line);
        }
    }
    for (const char* folder : {"Preferences", "Firestore"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir / folder, ec)) {
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
                problems.push_back("a store was set aside: " + entry.path().filename().string());
            }
        }
    }
    return state;
}

std::string describe(const StoreState& state) {
    std::string text = std::to_string(state.favourites.size()) + " favourites";
    if (!state.favourites.empty()) {
        text += " (last " + state.favourites.back() + ")";
    }
    for (const auto& [key, value] : state.slots) {
        const auto* entries = value.dictionaryIf();
        const auto op = entries && entries->count("op") ? entries->at("op").asInteger() : std::nullopt;
        const auto round = entries && entries->count("round") ? entries->at("round").asInteger() : std::nullopt;
        text += ", " + key + "=r" + std::to_string(round.value_or(-1)) + "/op" + std::to_string(op.value_or(-1));
    }
    for (const auto& [key, fields] : state.documents) {
        const auto op = fields.count("op") ? fields.at("op").asInteger() : std::nullopt;
        const auto round = fields.count("round") ? fields.at("round").asInteger() : std::nullopt;
        text += ", document " + key + "=r" + std::to_string(round.value_or(-1)) + "/op" + std::to_string(op.value_or(-1));
    }
    return text;
}

// One run of the writer.
class Writer {
public:
    Writer(const std::filesystem::path& dataDir, int round) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], acknowledgementDescriptor);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string dir = dataDir.string();
        const std::string roundText = std::to_string(round);
        char* const argv[] = {const_cast<char*>(PRAVIX_STORE_WRITER), const_cast<char*>(dir.c_str()),
                              const_cast<char*>(roundText.c_str()), nullptr};
        started_ = std::chrono::steady_clock::now();
        if (posix_spawn(&pid_, PRAVIX_STORE_WRITER, &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }

    ~Writer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readEnd_ >= 0) {
            ::close(readEnd_);
        }
    }

    bool started() const { return pid_ > 0; }

    // Reads acknowledgements until `until` holds or `deadline` passes; false once the pipe has closed.
    bool read(const std::function<bool()>& until, std::chrono::steady_clock::time_point deadline) {
        while (!until()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) {
                return true;
            }
            pollfd poller{readEnd_, POLLIN, 0};
            if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = ::read(readEnd_, chunk, sizeof chunk);
            if (got <= 0) {
                return false;
            }
            partial_.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
                const std::string line = partial_.substr(0, end);
                partial_.erase(0, end + 1);
                if (line == "open") {
                    opened_ = std::chrono::steady_clock::now();
                } else {
                    acknowledged_ = std::stoll(line) + 1;
                }
            }
        }
        return true;
    }

    // SIGKILL, then every acknowledgement that was on its way; the exit status.
    int killAndReap() {
        ::kill(pid_, SIGKILL);
        read([] { return false; }, std::chrono::steady_clock::now() + 30s);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    std::optional<std::chrono::steady_clock::time_point> opened() const { return opened_; }
    std::chrono::steady_clock::time_point started_;
    std::int64_t acknowledged() const { return acknowledged_; }

private:
    pid_t pid_ = -1;
    int readEnd_ = -1;
    std::string partial_;
    std::optional<std::chrono::steady_clock::time_point> opened_;
    std::int64_t acknowledged_ = 0;
};

int environmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

TEST(KillNine, EveryAcknowledgedWriteSurvivesAndTheStoreAlwaysOpens) {
    const int rounds = environmentNumber("PRAVIX_KILL_ROUNDS", 25);
    const unsigned seed = static_cast<unsigned>(environmentNumber("PRAVIX_KILL_SEED", static_cast<int>(std::random_device()())));
    SCOPED_TRACE("PRAVIX_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    test::TempDir dir;

    StoreState state;
    // How long start-up takes until the stores are open, learnt as the rounds go.
    double openMilliseconds = 150;
    int killedStarting = 0;
    int killedWriting = 0;
    std::int64_t acknowledgedInAll = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Writer writer(dir.path(), round);
        ASSERT_TRUE(writer.started());
        // The last round always lets the writer acknowledge writes first.
        const bool lastRound = round == rounds - 1;
        const bool duringStartUp = random() % 3 == 0 && !lastRound;
        if (lastRound) {
            ASSERT_TRUE(writer.read([&] { return writer.acknowledged() >= 3; }, std::chrono::steady_clock::now() + 60s));
            ASSERT_GE(writer.acknowledged(), 3) << "the writer acknowledged no write within a minute";
        } else if (duringStartUp) {
            // Anywhere from the program's start to a little past the opening of its stores.
            std::uniform_real_distribution<double> delay(0, openMilliseconds * 1.2);
            const auto at = writer.started_ + std::chrono::microseconds(static_cast<long>(delay(random) * 1000));
            writer.read([] { return false; }, at);
        } else {
            ASSERT_TRUE(writer.read([&] { return writer.opened().has_value(); }, std::chrono::steady_clock::now() + 60s))
                << "the writer ended before opening its stores";
            ASSERT_TRUE(writer.opened()) << "the writer did not open its stores within a minute";
            const double took = std::chrono::duration<double, std::milli>(*writer.opened() - writer.started_).count();
            openMilliseconds = 0.8 * openMilliseconds + 0.2 * took;
            std::uniform_int_distribution<int> delay(0, 120000);
            writer.read([] { return false; }, std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random)));
        }
        const int status = writer.killAndReap();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
        (writer.opened() ? killedWriting : killedStarting) += 1;
        acknowledgedInAll += writer.acknowledged();

        std::vector<std::string> problems;
        const StoreState found = readStore(dir.path(), problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem;
        }
        const auto possible = possibleStates(state, round, writer.acknowledged());
        const bool expected = std::find(possible.begin(), possible.end(), found) != possible.end();
        ASSERT_TRUE(expected) << "after " << writer.acknowledged() << " acknowledged operations the store holds "
                              << describe(found) << "; it should hold " << describe(possible.front());
        state = found;
    }
    EXPECT_GT(acknowledgedInAll, 0) << "no write was acknowledged: nothing was checked";
    std::cout << "kill -9: " << rounds << " rounds (" << killedStarting << " during start-up or opening, "
              << killedWriting << " while writing), " << acknowledgedInAll
              << " acknowledged operations, none lost; seed " << seed << std::endl;
    ::testing::Test::RecordProperty("rounds", rounds);
    ::testing::Test::RecordProperty("killedStarting", killedStarting);
    ::testing::Test::RecordProperty("acknowledged", static_cast<int>(acknowledgedInAll));
}

}  // namespace
}  // namespace pravix::stores
