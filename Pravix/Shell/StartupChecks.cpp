/*
 * Checks a launch's setup before the app starts. prepareDataDirectory makes or verifies the data
 * folder and returns a message, empty on success. startupWarnings gathers messages that still let
 * the app run. It compares the bundle identifier's base against the variants plus the
 * settings-only identifier, and it tests the payload-encryption key by asking the cipher to
 * encrypt an empty payload.
 */
#include "Pravix/Shell/StartupChecks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "Pravix/Bridge/PayloadEncryption.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace {

// Every base identifier the app knows: the variants, and the one only the settings rows compare.
std::vector<std::string_view> knownIdentifiers() {
    // Rebuilt on each call; the settings-only identifier goes last, so variantList names it after
    // the fourteen variants.
    std::vector<std::string_view> known(variants::all.begin(), variants::all.end());
    known.push_back(variants::fenwoth);
    return known;
}

bool isVariant(const std::string& bundleIdentifier) {
    const auto known = knownIdentifiers();
    // The base identifier is compared, not the full one given on the command line.
    return std::find(known.begin(), known.end(), baseBundleIdentifier(bundleIdentifier)) != known.end();
}

std::string variantList() {
    std::string list;
    for (std::string_view identifier : knownIdentifiers()) {
        // A separator goes before every name but the first, giving "a, b, c".
        list += list.empty() ? "" : ", ";
        list += identifier;
    }
    return list;
}

std::string keyFileProblem() {
    const auto path = PayloadEncryption::keyFilePath(PayloadEncryption::keyResourceName);
    if (!path) {
        return "there is no payload-encryption key file";
    }
    const auto key = PayloadEncryption::readKeyFile(*path);
    if (!key) {
        return "the payload-encryption key file " + path->string() + " cannot be read";
    }
    // The cipher's own answer decides; the sizes in the message are those AES takes.
    if (!PayloadEncryption::encryptedPayload(*key, "")) {
        return "the payload-encryption key file " + path->string() + " holds " + std::to_string(key->size()) +
               " bytes, not 16, 24 or 32";
    }
    return "";
}

}  // namespace

std::string prepareDataDirectory(const std::filesystem::path& folder) {
    const std::string name = "the data folder " + folder.string();
    if (folder.empty()) {
        return "the data folder must not be empty";
    }
    // The error_code overloads put failures in `error` instead of throwing.
    std::error_code error;
    // A file already at the path is refused here, before any attempt to make folders.
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        return name + " is not a folder";
    }
    std::filesystem::create_directories(folder, error);
    // create_directories leaves `error` clear when the folder already exists, so only a real
    // failure stops here.
    if (error) {
        return name + " cannot be made: " + error.message();
    }
    // Write and search rights are both needed to make files inside the folder; errno from access
    // gives the reason.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return name + " cannot be written to: " + std::strerror(errno);
    }
    return "";
}

std::vector<std::string> startupWarnings(const LaunchOptions& options) {
    std::vector<std::string> warnings;
    // E.g. a made-up identifier yields one warning that lists all fifteen known identifiers.
    if (!isVariant(options.bundleIdentifier)) {
        warnings.push_back("\"" + options.bundleIdentifier +
                           "\" is no variant of the app, so every per-variant choice takes its default; the variants "
                           "are " + variantList());
    }
    // An empty problem means the key works; otherwise the warning names the setting that points at
    // the key file.
    if (const std::string problem = keyFileProblem(); !problem.empty()) {
        warnings.push_back(problem + ": pages that ask for encryption get no answer (setting \"keyFilePath\")");
    }
    return warnings;
}

}  // namespace pravix
