/*
 * Answers the time from a replaceable source or, when none is set, from the system. Both sources
 * sit in process-wide slots without a lock, so they have to be set while no other thread reads the
 * time.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <ctime>

namespace eng {

namespace {
std::function<int64_t()>& usec_source() {
    static std::function<int64_t()> f;
    return f;
}
std::function<int64_t()>& unix_source() {
    static std::function<int64_t()> f;
    return f;
}
// The first call fixes the origin, so real ticks count up from about 0.
int64_t steady_origin_usec() {
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin).count();
}
}  // namespace

int64_t Clock::ticks_usec() {
    if (usec_source()) return usec_source()();
    return steady_origin_usec();
}

int64_t Clock::unix_time() {
    if (unix_source()) return unix_source()();
    return static_cast<int64_t>(std::time(nullptr));
}

WallDate Clock::date_from_unix(int64_t unix_seconds, bool local) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    if (local) {
        localtime_r(&t, &tm);
    } else {
        gmtime_r(&t, &tm);
    }
    WallDate d;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekday = tm.tm_wday;
    d.unix_seconds = unix_seconds;
    return d;
}

WallDate Clock::wall_date() { return date_from_unix(unix_time(), true); }

void Clock::set_usec_source(std::function<int64_t()> source) { usec_source() = std::move(source); }
void Clock::set_unix_source_for_tests(std::function<int64_t()> source) { unix_source() = std::move(source); }

// The source captures this, so the object must not move while installed. Its destructor puts back
// the real clock, not a source set earlier.
ManualClock::ManualClock(int64_t start_usec) : _now(start_usec) {
    Clock::set_usec_source_for_tests([this] { return _now; });
}
ManualClock::~ManualClock() { Clock::set_usec_source_for_tests(nullptr); }

}  // namespace eng
