/*
 * Makes throwaway folders and files for the benchmarks. A ScratchFolder creates a new, uniquely
 * named folder under the system temporary directory and deletes it with everything inside when it
 * goes out of scope.
 */
#include "bench/BenchSupport.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace pravix::bench {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pravix-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern string becomes the real path
    // that gets stored.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder in " + std::filesystem::temp_directory_path().string());
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload never throws, so a failed removal cannot escape the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace pravix::bench
