/*
 * Answers the wall-clock time, or a fixed date set by tests, by converting the system clock's
 * seconds since 1970 to seconds since the reference date.
 */
#include "Platform/Foundation/Date.h"

#include <chrono>

namespace platform::foundation {

namespace {

std::optional<Date>& fixedNow() {
    static std::optional<Date> fixed;
    return fixed;
}

}  // namespace

Date Date::now() {
    if (fixedNow()) {
        return *fixedNow();
    }
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The double duration keeps the fractional part of a second.
    return fromTimeIntervalSince1970(std::chrono::duration<double>(sinceEpoch).count());
}

void Date::setFixedNow(std::optional<Date> date) { fixedNow() = date; }

}  // namespace platform::foundation
