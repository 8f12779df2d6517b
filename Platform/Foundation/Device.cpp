/*
 * Keeps a per-install identifier in an identifierForVendor file under the data folder. configure
 * reads the file and keeps its text only when it parses as a UUID. Otherwise it makes a fresh UUID
 * and saves it atomically, unless the file exists but cannot be opened, in which case the fresh
 * one lasts only until exit. Failures are printed on the console, not returned.
 */
#include "Platform/Foundation/Device.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UUID.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

std::optional<std::string> readIdentifier(const std::filesystem::path& file, bool& present, bool& readable) {
    std::error_code ec;
    // An error while checking counts as present, so a file that cannot be reached is never
    // overwritten.
    present = std::filesystem::exists(file, ec) || ec;
    std::ifstream in(file);
    readable = static_cast<bool>(in);
    if (!readable) {
        return std::nullopt;
    }
    std::stringstream contents;
    contents << in.rdbuf();
    std::string text = contents.str();
    // Trims trailing line feeds, carriage returns and spaces, so the "\n" that configure writes
    // reads back cleanly.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    auto uuid = UUID::fromString(text);
    // Returns the UUID's own string form rather than the file's raw text.
    return uuid ? std::optional<std::string>(uuid->uuidString()) : std::nullopt;
}

// Temporary file, fsync, rename, fsync of the folder: the identifier file is either the old one or
// the complete new one, whatever moment the process dies.
bool writeAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder.
    std::filesystem::path temporary = file.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // A short write counts as failure, and the errno of the failing write or fsync becomes the
    // message.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (!ok) {
        error = std::error_code(errno, std::generic_category()).message();
    }
    ::close(fd);
    if (ok) {
        std::filesystem::rename(temporary, file, ec);
        if (ec) {
            error = ec.message();
            ok = false;
        }
    }
    if (!ok) {
        // On any failure the temporary file is removed and the previous file stays untouched.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // The folder fsync makes the rename itself durable. Its failure is ignored because the new
    // file is already in place.
    int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace

Device& Device::current() {
    // Allocated once and never destroyed.
    static Device* device = new Device();
    return *device;
}

void Device::configure(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir / "identifierForVendor";
    bool present = false;
    bool readable = false;
    if (auto identifier = readIdentifier(file, present, readable)) {
        identifierForVendor_ = std::move(identifier);
        return;
    }
    std::string fresh = UUID().uuidString();
    // The file exists but could not be opened.
    if (present && !readable) {
        // Trouble reaching the file is not a reason to replace the install's identifier.
        Console::print("Device: cannot read " + file.string() + "; using a new identifier until exit");
        identifierForVendor_ = fresh;
        return;
    }
    if (present) {
        Console::print("Device: " + file.string() + " holds no identifier; making a new one");
    }
    std::string error;
    if (!writeAtomically(file, fresh + "\n", error)) {
        Console::print("Device: cannot save " + file.string() + " (" + error + "); the identifier lasts until exit");
    }
    identifierForVendor_ = fresh;
}

// Replaces every field with those of a default-constructed Device.
void Device::reset() { *this = Device(); }

}  // namespace platform::foundation
