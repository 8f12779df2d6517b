/*
 * Forks a child that writes to a store without end and reports each write's index through a pipe,
 * only after both of that index's set calls have returned true. Once enough reports arrive, the
 * parent kills the child with SIGKILL, reopens the store and checks that every reported write is
 * there. Three rounds share one folder and kill after 1, 37 and 150 reports. Keys carry the round
 * number, so each round can also check that earlier rounds' first writes are intact.
 */
#include "Platform/Foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;
using pravix::test::TempDir;

const std::string bundleId = "com.example.crash";

std::string keyOf(int round, std::int64_t i) { return "r" + std::to_string(round) + "-" + std::to_string(i); }

// Sizes run from 300 to 999 bytes (300 + i % 700), so writes straddle pages unevenly. For example,
// i = 705 gives 305 bytes, each 705 cast to a byte, which is 193.
PropertyList valueOf(std::int64_t i) {
    return PropertyList(PropertyList::Dictionary{
        {"i", PropertyList(i)},
        {"bytes", PropertyList(PropertyList::Data(300 + static_cast<std::size_t>(i % 700), static_cast<std::uint8_t>(i)))}});
}

// Child: writes until killed, reporting each acknowledged write through the pipe. Never returns.
[[noreturn]] void writeForever(const std::filesystem::path& dataDir, int round, int ackFd) {
    UserDefaults defaults(dataDir, bundleId);
    for (std::int64_t i = 0;; ++i) {
        // The key for index -1 always holds the newest index, so after the kill it must be at
        // least the last acknowledged one. A refused write ends the child with status 2, which the
        // parent reports as a writer that stopped by itself.
        if (!defaults.set(valueOf(i), keyOf(round, i)) || !defaults.set(PropertyList(i), keyOf(round, -1))) {
            ::_exit(2);
        }
        // The index goes into the pipe only after both sets returned, so every value the parent
        // reads was acknowledged by the store.
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            ::_exit(3);
        }
    }
}

// Reads acknowledgements until `wanted` arrived (then kills the child) and on until the pipe closes.
std::vector<std::int64_t> collectAcknowledgements(int fd, pid_t child, std::size_t wanted) {
    std::vector<std::int64_t> acks;
    std::string buffer;
    bool killed = false;
    for (;;) {
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, 30000) <= 0) {
            ADD_FAILURE() << "the writer went quiet";
            ::kill(child, SIGKILL);
            break;
        }
        char chunk[4096];
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;  // every writer end is closed: the child is dead
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        // A read can end partway through an 8-byte value. The leftover bytes wait in buffer until
        // the next chunk completes them.
        while (buffer.size() >= sizeof(std::int64_t)) {
            std::int64_t value = 0;
            std::memcpy(&value, buffer.data(), sizeof value);
            acks.push_back(value);
            buffer.erase(0, sizeof value);
        }
        // Reading goes on after the kill, because acknowledgements already in the pipe must be
        // checked too.
        if (!killed && acks.size() >= wanted) {
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    return acks;
}

TEST(UserDefaultsCrashTest, EveryAcknowledgedWriteSurvivesKill9) {
    TempDir dir;
    const std::size_t killAfter[] = {1, 37, 150};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child closes the read end and the parent closes the write end, so the parent's read
        // returns 0 only once the child has died.
        if (child == 0) {
            ::close(fds[0]);
            writeForever(dir.path(), round, fds[1]);
        }
        ::close(fds[1]);
        std::vector<std::int64_t> acks = collectAcknowledgements(fds[0], child, killAfter[round]);
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
        ASSERT_GE(acks.size(), killAfter[round]);

        UserDefaults reopened(dir.path(), bundleId);
        for (std::int64_t i : acks) {
            EXPECT_EQ(reopened.objectForKey(keyOf(round, i)), valueOf(i)) << "acknowledged write " << i << " lost";
        }
        // The check is at least, not equal: the child may have written further before its next
        // acknowledgement reached the pipe.
        EXPECT_GE(reopened.integerForKey(keyOf(round, -1)), acks.back());
        // Earlier rounds are intact too.
        for (int earlier = 0; earlier < round; ++earlier) {
            EXPECT_EQ(reopened.objectForKey(keyOf(earlier, 0)), valueOf(0));
        }
    }
}

}  // namespace
