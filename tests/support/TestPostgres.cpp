#include "tests/support/TestPostgres.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace pravix::test {

namespace {

using namespace std::chrono_literals;

// The newest installed server's bin folder, or empty.
std::filesystem::path serverPrograms() {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb", ec) &&
            std::filesystem::exists(entry.path() / "bin" / "postgres", ec)) {
            found.push_back(entry.path() / "bin");
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    return found.empty() ? std::filesystem::path() : found.back();
}

struct Account {
    bool drop = false;  // run the programs as uid/gid instead of ourselves
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts `arguments` in `folder` with its output in `log`, as `account`, ending with the thread
// that started it. Only async-signal-safe calls between fork and exec.
pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
            const std::filesystem::path& log, const Account& account) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        return -1;
    }
    if (account.drop && ::fchown(out, account.uid, account.gid) != 0) {
        ::close(out);
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        if (account.drop && (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)) {
            ::_exit(126);
        }
        // After the identity change, which would clear it.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (::getppid() != parent || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    return child;
}

namespace fs = std::filesystem;

// Sets the mode of every folder and file under `root` (itself included), and hands them to
// `account` when it is another user's.
bool setModes(const fs::path& root, fs::perms folders, fs::perms files, const Account& account) {
    std::error_code ec;
    const auto apply = [&](const fs::path& path, bool folder) {
        fs::permissions(path, folder ? folders : files, fs::perm_options::replace, ec);
        return !ec && (!account.drop || ::lchown(path.c_str(), account.uid, account.gid) == 0);
    };
    if (!apply(root, true)) {
        return false;
    }
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!apply(it->path(), it->is_directory(ec))) {
            return false;
        }
    }
    return !ec;
}

constexpr fs::perms readableFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms readableFile = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read;

// The fresh cluster folder of the installed server's version kept in the build folder, so that a
// test process copies it instead of running initdb (several times slower); empty without one.
fs::path templateFolder(const fs::path& programs) {
#ifdef PRAVIX_TEST_POSTGRES_TEMPLATES
    return fs::path(PRAVIX_TEST_POSTGRES_TEMPLATES) / programs.parent_path().filename();
#else
    (void)programs;
    return {};
#endif
}

// A private copy of the template at `data`, owned by `account`.
bool copyTemplate(const fs::path& templ, const fs::path& data, const Account& account) {
    std::error_code ec;
    if (!fs::exists(templ / "PG_VERSION", ec)) {
        return false;
    }
    fs::copy(templ, data, fs::copy_options::recursive, ec);
    if (ec || !setModes(data, fs::perms::owner_all, fs::perms::owner_read | fs::perms::owner_write, account)) {
        fs::remove_all(data, ec);
        return false;
    }
    return true;
}

// Keeps a copy of the new cluster folder `data` as the template, readable by every test user,
// unless another process was quicker. Best effort: without it the next process runs initdb again.
void keepAsTemplate(const fs::path& data, const fs::path& templ) {
    std::error_code ec;
    fs::create_directories(templ.parent_path(), ec);
    const fs::path partial = templ.string() + ".partial-" + std::to_string(::getpid());
    fs::copy(data, partial, fs::copy_options::recursive, ec);
    if (!ec && setModes(partial, readableFolder, readableFile, Account{})) {
        fs::rename(partial, templ, ec);  // fails when another process has kept one meanwhile
        if (!ec) {
            return;
        }
    }
    fs::remove_all(partial, ec);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::unique_ptr<TestPostgres> TestPostgres::start(std::string& problem) {
    const auto programs = serverPrograms();
    if (programs.empty()) {
        problem = "no PostgreSQL server under /usr/lib/postgresql (Debian package postgresql; scripts/install-deps.sh "
                  "installs it)";
        return nullptr;
    }
    Account account;
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            problem = "running as root, and there is no user \"nobody\" to run PostgreSQL as";
            return nullptr;
        }
        account = {true, nobody->pw_uid, nobody->pw_gid};
    }

    std::unique_ptr<TestPostgres> cluster(new TestPostgres());
    // The socket path must stay short (about 100 bytes).
    std::string pattern = "/tmp/pravix-pg-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem = "cannot create a folder for the cluster";
        return nullptr;
    }
    cluster->folder_ = pattern;
    if (account.drop && ::chown(pattern.c_str(), account.uid, account.gid) != 0) {
        problem = "cannot hand the cluster folder to nobody";
        return nullptr;
    }
    const auto folder = cluster->folder_;
    const auto log = folder / "server.log";
    const auto data = folder / "data";

    int status = 0;
    const fs::path templ = templateFolder(programs);
    if (templ.empty() || !copyTemplate(templ, data, account)) {
        // Small WAL segments keep the folder (and so the template's copies) small.
        const pid_t initdb = spawn({(programs / "initdb").string(), "-D", data.string(), "-U", "postgres", "-A", "trust",
                                    "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions", "--wal-segsize=1"},
                                   folder, log, account);
        if (initdb < 0 || ::waitpid(initdb, &status, 0) != initdb || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            problem = "initdb failed:\n" + readFile(log);
            return nullptr;
        }
        if (!templ.empty()) {
            keepAsTemplate(data, templ);
        }
    }
    cluster->server_ = spawn({(programs / "postgres").string(), "-D", data.string(), "-k",
                              folder.string(), "-p", "5432", "-c", "listen_addresses=", "-c", "fsync=off", "-c",
                              "full_page_writes=off", "-c", "synchronous_commit=off"},
                             folder, log, account);
    if (cluster->server_ < 0) {
        problem = "cannot start the PostgreSQL server";
        return nullptr;
    }
    cluster->url_ = "postgresql:///postgres?host=" + folder.string() + "&port=5432&user=postgres";
    const std::string conninfo = "host=" + folder.string() + " port=5432 user=postgres dbname=postgres";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (PQping(conninfo.c_str()) != PQPING_OK) {
        if (::waitpid(cluster->server_, &status, WNOHANG) == cluster->server_) {
            cluster->server_ = -1;
            problem = "the PostgreSQL server stopped at once:\n" + readFile(log);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            problem = "the PostgreSQL server did not answer within 30 s:\n" + readFile(log);
            return nullptr;
        }
        std::this_thread::sleep_for(20ms);
    }
    return cluster;
}

TestPostgres* TestPostgres::shared(std::string& problem) {
    static std::string firstProblem;
    static std::unique_ptr<TestPostgres> cluster = start(firstProblem);
    problem = firstProblem;
    return cluster.get();
}

TestPostgres::~TestPostgres() {
    if (server_ > 0) {
        ::kill(server_, SIGQUIT);  // immediate shutdown: the folder goes with it
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (::waitpid(server_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(server_, SIGKILL);
                ::waitpid(server_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

namespace {

// The server and the processes it started (its children, which serve the connections).
std::vector<pid_t> serverProcesses(pid_t server) {
    std::vector<pid_t> found{server};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "<pid> (<command>) <state> <parent> ...": the command may hold blanks and parentheses.
        const std::string stat = readFile(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == server) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

}  // namespace

bool TestPostgres::freeze() {
    // The server first, so that it starts no process the list would miss.
    bool all = server_ > 0 && ::kill(server_, SIGSTOP) == 0;
    for (const pid_t process : serverProcesses(server_)) {
        all = ::kill(process, SIGSTOP) == 0 && all;
    }
    return all;
}

bool TestPostgres::thaw() {
    bool all = server_ > 0;
    for (const pid_t process : serverProcesses(server_)) {
        all = ::kill(process, SIGCONT) == 0 && all;
    }
    return all;
}

std::string TestPostgres::execute(const std::string& databaseURL, const std::string& sql, std::string& problem) {
    PGconn* connection = PQconnectdb(databaseURL.c_str());
    std::string value;
    if (PQstatus(connection) == CONNECTION_OK) {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0 && PQnfields(result) > 0) {
            value = PQgetvalue(result, PQntuples(result) - 1, 0);
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            problem = PQresultErrorMessage(result);
        }
        PQclear(result);
    } else {
        problem = PQerrorMessage(connection);
    }
    PQfinish(connection);
    return value;
}

std::string TestPostgres::newDatabaseURL(std::string& problem) {
    if (databases_++ == 0) {
        return url_;  // still empty: the first one needs no making
    }
    const std::string name = "pravix_test_" + std::to_string(databases_);
    PGconn* connection = PQconnectdb(("host=" + folder_.string() + " port=5432 user=postgres dbname=postgres").c_str());
    std::string url;
    if (PQstatus(connection) == CONNECTION_OK) {
        // The name is ours (letters, digits, "_"), so it may stand in the statement.
        PGresult* made = PQexec(connection, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(made) == PGRES_COMMAND_OK) {
            url = "postgresql:///" + name + "?host=" + folder_.string() + "&port=5432&user=postgres";
        } else {
            problem = PQresultErrorMessage(made);
        }
        PQclear(made);
    } else {
        problem = PQerrorMessage(connection);
    }
    PQfinish(connection);
    return url;
}

}  // namespace pravix::test
