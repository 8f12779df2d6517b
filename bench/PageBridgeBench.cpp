// The two page-bridge paths a page can drive in a tight loop: encrypting a payload for the page,
// and finding the command row for a navigation. Run: build/<preset>/bench/pravix_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Bridge/PayloadEncryption.h"
#include "Pravix/Shell/AppConfig.h"

namespace {

void encryptPayload(benchmark::State& state) {
    const std::vector<std::uint8_t> key(32, 0x5a);
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(pravix::PayloadEncryption::encryptedPayloadBase64(key, text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(encryptPayload)->Arg(64)->Arg(4096)->Arg(256 * 1024);

// The last row of the table, so every row is tried first.
void matchLastCommandRow(benchmark::State& state) {
    const std::string url = "https://" + pravix::appConfig().bridgeHost + "/create/%7B%22model%22%3A%22x%22%7D";
    for (auto _ : state) {
        benchmark::DoNotOptimize(pravix::DeeplinkHandler::matchingRow(url));
    }
}
BENCHMARK(matchLastCommandRow);

}  // namespace
