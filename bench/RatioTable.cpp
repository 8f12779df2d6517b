/*
 * Turns median benchmark figures into Markdown rows comparing the app's side of a path with its
 * bare side. Each RatioRow names both sides, and tableRows looks them up in the Medians map,
 * prints readable figures, their ratio and whether any goal is met. withinGoals applies the same
 * lookups and skips, so a row that cannot be shown never fails.
 */
#include "bench/RatioTable.h"

#include <cstdio>

namespace pravix::bench {

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    // snprintf truncates at 63 characters plus NUL, which is ample for one number and a unit.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string figure(double value, const std::string& unit) {
    // Nanosecond values move up a unit at each factor of 1000, e.g. 3410 becomes "3.41 us".
    if (unit == "ns") {
        if (value < 1e3) return format("%.0f ns", value);
        if (value < 1e6) return format("%.2f us", value / 1e3);
        if (value < 1e9) return format("%.2f ms", value / 1e6);
        return format("%.2f s", value / 1e9);
    }
    if (unit == "KiB") {
        // Sizes arrive in KiB and are shown in MiB, e.g. 86221 KiB gives "84.2 MiB".
        return format("%.1f MiB", value / 1024.0);
    }
    // Any other unit gets three significant digits followed by the unit name.
    return format("%.3g ", value) + unit;
}

std::string tableHeader() {
    return "| path | app | bare | app / bare | goal | within goal |\n|---|---|---|---|---|---|\n";
}

std::string tableRows(const std::vector<RatioRow>& rows, const Medians& medians) {
    std::string text;
    for (const RatioRow& row : rows) {
        auto app = medians.find(row.app);
        auto bare = medians.find(row.bare);
        // Rows missing either median, or with a zero or negative bare figure, are skipped so the
        // division below never divides by zero.
        if (app == medians.end() || bare == medians.end() || bare->second <= 0) {
            continue;
        }
        const double ratio = app->second / bare->second;
        text += "| " + row.path + " | " + figure(app->second, row.unit) + " | " + figure(bare->second, row.unit) +
                " | " + format("%.2f", ratio) + " | " + (row.goal ? format("<= %.2f", *row.goal) : "-") + " | " +
                (row.goal ? (ratio <= *row.goal ? "yes" : "NO") : "-") + " |\n";
    }
    return text;
}

bool withinGoals(const std::vector<RatioRow>& rows, const Medians& medians) {
    for (const RatioRow& row : rows) {
        auto app = medians.find(row.app);
        auto bare = medians.find(row.bare);
        // A row fails only when it has a goal, both figures and a ratio strictly above that goal;
        // a ratio equal to the goal passes.
        if (row.goal && app != medians.end() && bare != medians.end() && bare->second > 0 &&
            app->second / bare->second > *row.goal) {
            return false;
        }
    }
    return true;
}

}  // namespace pravix::bench
