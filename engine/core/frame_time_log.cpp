/*
 * Gathers frame costs in memory, prints them as one-line records and turns such lines back into a
 * log for a report. record() fills the frame list and the map of first appearances, and text()
 * prints both and ends with the memory peak. parse() refills the same fields, with times as exact
 * as the three decimals printed. summarize() only reads those fields, so it works on a recorded or
 * a parsed log.
 */
#include "engine/core/frame_time_log.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace eng {

namespace {

// Takes its values by copy because it sorts them, so the caller's order is untouched. Five values
// at share 0.50 give rank ceil(2.5) = 3, hence index 2, the middle one.
double percentile(std::vector<double> sorted_values, double share) {
    if (sorted_values.empty()) return 0.0;
    std::sort(sorted_values.begin(), sorted_values.end());
    // Nearest rank: the smallest value with at least that share of the values at or below it.
    const double rank = std::ceil(share * static_cast<double>(sorted_values.size()));
    // A share of 0 gives rank 0, and subtracting 1 from that as a size_t would wrap round, so it
    // is caught first.
    const size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted_values[std::min(index, sorted_values.size() - 1)];
}

bool is_word(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; });
}

}  // namespace

FrameTimeLog::FrameTimeLog() : _begin(std::chrono::steady_clock::now()) {}

void FrameTimeLog::record(double ms, const std::string& screen) {
    _frames.push_back({ms, screen});
    // An empty name or one holding a space would not fit a single field of a "first" record, so it
    // gets no entry.
    if (is_word(screen) && !_first_shown.count(screen)) {
        _first_shown[screen] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _begin).count();
    }
}

int64_t FrameTimeLog::process_peak_rss_kb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<int64_t>(usage.ru_maxrss);  // KiB on Linux
}

std::string FrameTimeLog::text() const {
    auto ms_text = [](double ms) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", ms);
        return std::string(buffer);
    };
    std::string out;
    // A name that is not one word is written as "-", which parse() reads back as an empty screen.
    for (const Frame& f : _frames) out += "frame " + ms_text(f.ms) + " " + (is_word(f.screen) ? f.screen : "-") + "\n";
    for (const auto& [screen, ms] : _first_shown) out += "first " + screen + " " + ms_text(ms) + "\n";
    // Only parse() sets the stored peak, so a parsed log prints the figure it was read with and a
    // recorded one asks the system.
    out += "peak_rss_kb " + std::to_string(_peak_rss_kb > 0 ? _peak_rss_kb : process_peak_rss_kb()) + "\n";
    return out;
}

std::optional<FrameTimeLog> FrameTimeLog::parse(const std::string& text, std::string& error) {
    FrameTimeLog log;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind, a, b, extra;
        words >> kind >> a >> b;
        // No record has a fourth word, so finding one rejects the line whatever its kind.
        const bool one_more = static_cast<bool>(words >> extra);
        char* end = nullptr;
        bool ok = !one_more;
        if (ok && kind == "frame") {
            const double ms = std::strtod(a.c_str(), &end);
            // strtod leaves end at the start of an empty string, where *end is also '\0', so
            // emptiness needs its own test. isfinite turns away "nan" and "inf", which strtod
            // accepts.
            ok = !a.empty() && *end == '\0' && std::isfinite(ms) && ms >= 0.0 && is_word(b);
            if (ok) log._frames.push_back({ms, b == "-" ? std::string() : b});
        } else if (ok && kind == "first") {
            const double ms = std::strtod(b.c_str(), &end);
            ok = is_word(a) && !b.empty() && *end == '\0' && std::isfinite(ms) && ms >= 0.0;
            if (ok) log._first_shown[a] = ms;
        } else if (ok && kind == "peak_rss_kb") {
            const long long kb = std::strtoll(a.c_str(), &end, 10);
            ok = !a.empty() && *end == '\0' && b.empty() && kb >= 0;
            if (ok) log._peak_rss_kb = kb;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": not a frame log record";
            return std::nullopt;
        }
    }
    return log;
}

FrameTimeLog::Summary FrameTimeLog::summarize(double limit_ms, const std::vector<std::string>& skipped,
                                              const std::string& first_of) const {
    Summary s;
    s.frames = _frames.size();
    std::vector<double> all;
    all.reserve(_frames.size());
    for (const Frame& f : _frames) {
        all.push_back(f.ms);
        s.max_ms = std::max(s.max_ms, f.ms);
        // Skipped frames have already entered the percentiles and max_ms by this point.
        if (std::find(skipped.begin(), skipped.end(), f.screen) != skipped.end()) continue;
        s.max_counted_ms = std::max(s.max_counted_ms, f.ms);
        if (f.ms > limit_ms) ++s.over_limit;
    }
    s.p50_ms = percentile(all, 0.50);
    s.p95_ms = percentile(all, 0.95);
    s.peak_rss_kb = _peak_rss_kb;
    if (auto it = _first_shown.find(first_of); it != _first_shown.end()) s.first_shown_ms = it->second;
    return s;
}

}  // namespace eng
