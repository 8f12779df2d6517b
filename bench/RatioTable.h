#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pravix::bench {

// One row of the speed table: a path of the app timed against a bare program doing the same work.
struct RatioRow {
    std::string path;       // what is timed, as the table shows it
    std::string app;        // benchmark or measurement name of the app's side
    std::string bare;       // ... and of the bare side
    std::optional<double> goal;  // the highest app / bare ratio that is acceptable; none: shown only
    std::string unit = "ns";
};

// Median times (or sizes) by name; a row shows when both of its names have one.
using Medians = std::map<std::string, double>;

// Markdown table rows: path | app | bare | app / bare | goal | within goal.
std::string tableHeader();
std::string tableRows(const std::vector<RatioRow>& rows, const Medians& medians);
// Whether every row with a goal and figures is within it.
bool withinGoals(const std::vector<RatioRow>& rows, const Medians& medians);

// Readable figure: "812 ns", "3.41 us", "12.7 ms", "1.03 s"; sizes "84.2 MiB".
std::string figure(double value, const std::string& unit);

}  // namespace pravix::bench
