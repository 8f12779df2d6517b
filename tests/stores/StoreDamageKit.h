#pragma once

// What the damaged-store harnesses share: files byte for byte, SQL on a store file, the real app
// run headless on a data folder, and the entries set aside beside a store.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pravix::stores {

// The bytes of a regular file; nothing for anything else.
std::optional<std::string> fileBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
std::string randomBytes(std::size_t size, unsigned seed);
// Runs SQL on a database file (a test failure when it does not run); `keepLog` closes without
// folding the log into the file.
void sql(const std::filesystem::path& file, const std::string& text, bool keepLog = false);

// What the app printed and how it ended.
struct AppRun {
    std::vector<std::string> lines;
    int status = -1;
};

// Runs the app headless on `dataDir` (resources from `work`/Resources, no endpoint reachable)
// until it quits by itself; as the user nobody when asked to (permissions do not hold for root).
AppRun runApp(const std::filesystem::path& work, const std::filesystem::path& dataDir, const std::string& bundle,
              bool asNobody);

// The entries set aside in a store's folder, by suffix ("", "-wal", "-shm").
std::map<std::string, std::filesystem::path> asideEntries(const std::filesystem::path& folder);

}  // namespace pravix::stores
