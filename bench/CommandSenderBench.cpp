// Who sent a page command or message: the judgement every command and message of an app page
// pays, once the page's commit has been judged, beside the full judgement of a page (its path
// resolved through the file system) that the commit pays once.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/WebKit/WKFrameInfo.h"
#include "Pravix/Bridge/CommandSender.h"
#include "Pravix/Bridge/CommittedPageTrust.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::URL;

// A resources folder with one page, named as in real runs, removed when the benchmark ends.
class ResourcesFolder {
public:
    ResourcesFolder() {
        std::string pattern = (fs::temp_directory_path() / "pravix-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
            fs::create_directories(root_ / "Resources" / "Pages");
            std::ofstream(root_ / "Resources" / "Pages" / "home.html") << "<html></html>";
            platform::foundation::Bundle::configureMain("com.dovrel.tessaly", root_ / "Resources");
        }
    }
    ~ResourcesFolder() {
        platform::foundation::Bundle::configureMain(std::nullopt, {});
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ResourcesFolder(const ResourcesFolder&) = delete;
    ResourcesFolder& operator=(const ResourcesFolder&) = delete;

    std::optional<URL> page() const {
        return URL::fromString(URL::fileURLWithPath(root_ / "Resources" / "Pages" / "home.html").absoluteString() +
                               "?appname=com.dovrel.tessaly&lang=en");
    }

private:
    fs::path root_;
};

void judgeSenderOfCommittedPage(benchmark::State& state) {
    const ResourcesFolder resources;
    pravix::CommittedPageTrust trust;
    trust.pageCommitted(resources.page());
    const platform::webkit::WKFrameInfo mainFrame{true, platform::webkit::URLRequest(resources.page())};
    for (auto _ : state) {
        benchmark::DoNotOptimize(trust.senderOf(mainFrame).mayCommand());
    }
}
BENCHMARK(judgeSenderOfCommittedPage);

void judgePageFromScratch(benchmark::State& state) {
    const ResourcesFolder resources;
    const auto page = resources.page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pravix::isTrustedCommandSender(page));
    }
}
BENCHMARK(judgePageFromScratch);

}  // namespace
