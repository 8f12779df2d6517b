// Runs the in-process benchmarks, each app path beside its bare baseline, and prints the table of
// app / bare ratios of the medians. The app's console lines go to /dev/null, the report to what was
// standard output.
//
//   pravix_bench [--table FILE] [Google Benchmark options]
//
// scripts/bench.sh runs it with repetitions in random interleaving, so that the two sides of a pair
// see the same machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "bench/RatioTable.h"

namespace {

using pravix::bench::Medians;
using pravix::bench::RatioRow;

// CPU time for the paths that only compute; wall time for the ones that wait for the disk.
const std::vector<RatioRow>& inProcessRows() {
    static const std::vector<RatioRow> rows = {
        {"encrypt 1 KiB payload", "encrypt/app/1024#cpu", "encrypt/bare/1024#cpu", 1.1},
        {"encrypt 1 MiB payload", "encrypt/app/1048576#cpu", "encrypt/bare/1048576#cpu", 1.2},
        {"encrypt 1 KiB, key file looked up per text", "encrypt_key_lookup/app/1024#cpu", "encrypt/bare/1024#cpu",
         std::nullopt},
        {"add a favourite with 10 stored", "favourite_add/app/10/real_time#real",
         "favourite_add/bare/10/real_time#real", std::nullopt},
        {"add a favourite with 1,000 stored", "favourite_add/app/1000/real_time#real",
         "favourite_add/bare/1000/real_time#real", 1.5},
        {"add a favourite with 10,000 stored", "favourite_add/app/10000/real_time#real",
         "favourite_add/bare/10000/real_time#real", std::nullopt},
        {"match a navigation against the command table (last row)", "match_last_row/app#cpu",
         "match_last_row/bare#cpu", 2.0},
        {"one whole headless dispatch of \"/regenerate\" (bare: its match)", "dispatch_regenerate/app#cpu",
         "dispatch_regenerate/bare_match#cpu", 10.0},
    };
    return rows;
}

// The console's report as usual, and each benchmark's median (or only) time kept by name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

    Medians medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (!single && !median)) {
                continue;
            }
            const double toNanoseconds = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            medians[name + "#cpu"] = run.GetAdjustedCPUTime() * toNanoseconds;
            medians[name + "#real"] = run.GetAdjustedRealTime() * toNanoseconds;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string tableFile;
    std::vector<char*> arguments = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            tableFile = argv[++i];
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }

    // The app prints on standard output; the report goes where standard output went.
    std::cout.flush();
    const int report = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    __gnu_cxx::stdio_filebuf<char> reportBuffer(report, std::ios::out);
    std::ostream reportStream(&reportBuffer);

    platform::foundation::UserDefaults::configureVolatile();
    MedianReporter reporter(::isatty(report) == 1);
    reporter.SetOutputStream(&reportStream);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    platform::foundation::Console::flush();

    const std::string table = pravix::bench::tableHeader() + pravix::bench::tableRows(inProcessRows(), reporter.medians);
    reportStream << "\n" << table;
    reportStream.flush();
    if (!tableFile.empty()) {
        std::ofstream(tableFile) << table;
    }
    benchmark::Shutdown();
    return 0;
}
