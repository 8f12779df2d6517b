#pragma once

#include <compare>
#include <optional>

namespace platform::foundation {

// A point in time as seconds since the reference date 2001-01-01 00:00:00 UTC.
// Wall-clock time, unrelated to the main queue's clock (which measures delays).
class Date {
public:
    // Seconds between 1970-01-01 00:00:00 UTC and the reference date.
    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    // The current time, or the fixed time set for tests.
    static Date now();
    static Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - timeIntervalBetween1970AndReferenceDate);
    }
    // Tests: make now() answer `date` until called again with nothing.
    static void setFixedNow(std::optional<Date> date);

    double timeIntervalSinceReferenceDate() const { return seconds_; }
    double timeIntervalSince1970() const { return seconds_ + timeIntervalBetween1970AndReferenceDate; }

    friend auto operator<=>(const Date&, const Date&) = default;

private:
    double seconds_;
};

}  // namespace platform::foundation
