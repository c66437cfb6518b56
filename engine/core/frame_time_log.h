// The cost of each frame a program runs, with the screen it showed, when each screen was first shown
// after the launch, and the program's peak memory; written as text and read back into the figures a
// performance report gives.
//
// File: one record a line, "frame MS SCREEN", "first SCREEN MS", "peak_rss_kb KB".
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FrameTimeLog {
public:
    struct Frame {
        double ms = 0.0;
        std::string screen;
    };
    struct Summary {
        size_t frames = 0;
        double p50_ms = 0.0;
        double p95_ms = 0.0;
        double max_ms = 0.0;
        // Frames above the limit outside the skipped screens, and the slowest of those.
        size_t over_limit = 0;
        double max_counted_ms = 0.0;
        int64_t peak_rss_kb = 0;
        std::optional<double> first_shown_ms;
    };

    FrameTimeLog();

    // One frame of the given cost, showing screen (may be empty); the first time a screen shows, its
    // time since the log began is kept.
    void record(double ms, const std::string& screen);
    const std::vector<Frame>& frames() const { return _frames; }

    // The log as text, the peak memory of the process read now.
    std::string text() const;
    // Reads text(); nullopt with the line at fault for anything else.
    static std::optional<FrameTimeLog> parse(const std::string& text, std::string& error);
    // Percentiles over every frame; frames of the skipped screens do not count towards over_limit;
    // first_shown_ms of the named screen.
    Summary summarize(double limit_ms, const std::vector<std::string>& skipped, const std::string& first_of) const;

    // This process's peak resident memory in KiB (0 when unknown).
    static int64_t process_peak_rss_kb();

private:
    std::chrono::steady_clock::time_point _begin;
    std::vector<Frame> _frames;
    std::map<std::string, double> _first_shown;
    int64_t _peak_rss_kb = 0;
};

}  // namespace eng
