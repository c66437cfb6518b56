// Injectable clocks: monotonic milliseconds and microseconds, and the wall date.
// Game logic reads time only through here so tests can set it.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

struct WallDate {
    int64_t year = 1970;
    int64_t month = 1;   // 1..12
    int64_t day = 1;     // 1..31
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t weekday = 4; // 0 = Sunday
    int64_t unix_seconds = 0;
};

class Clock {
public:
    static int64_t ticks_usec();
    static int64_t ticks_msec() { return ticks_usec() / 1000; }
    static int64_t unix_time();       // seconds since the epoch
    static WallDate wall_date();      // local time

    // A driven monotonic clock: while set, ticks come from source (scripted runs step it a frame at a
    // time). nullptr restores the real clock.
    static void set_usec_source(std::function<int64_t()> source);
    // Test hooks: a function answering microseconds, and one answering unix seconds.
    // Passing nullptr restores the real clock.
    static void set_usec_source_for_tests(std::function<int64_t()> source) { set_usec_source(std::move(source)); }
    static void set_unix_source_for_tests(std::function<int64_t()> source);
    static WallDate date_from_unix(int64_t unix_seconds, bool local);
};

// A hand-driven microsecond clock for tests; installs itself while alive.
class ManualClock {
public:
    explicit ManualClock(int64_t start_usec = 1000000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void advance_usec(int64_t d) { _now += d; }
    void advance_msec(int64_t d) { _now += d * 1000; }
    void set_usec(int64_t v) { _now = v; }
    int64_t now_usec() const { return _now; }

private:
    int64_t _now;
};

}  // namespace eng
