/*
 * Sends each line, under one mutex, to the installed sink or else to a standard stream with a
 * prefix for its level. The sink, the stderr switch and the mutex live in function-local statics,
 * made on first use, so logging also works during static initialisation.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {
Log::Sink& sink_slot() {
    static Log::Sink sink;
    return sink;
}
bool& all_to_stderr() {
    static bool on = false;
    return on;
}
// Lines may come from the background save writer as well as the main thread.
std::mutex& log_mutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void Log::write(LogLevel level, const std::string& line) {
    const std::lock_guard<std::mutex> lock(log_mutex());
    if (sink_slot()) {
        // The sink runs with the lock held, so it must not log or change the sink itself.
        sink_slot()(level, line);
        return;
    }
    FILE* out = (level == LogLevel::PRINT && !all_to_stderr()) ? stdout : stderr;
    const char* prefix = level == LogLevel::WARNING ? "WARNING: " : (level == LogLevel::ERROR ? "ERROR: " : "");
    std::fprintf(out, "%s%s\n", prefix, line.c_str());
    std::fflush(out);
}

void Log::print(const std::string& line) { write(LogLevel::PRINT, line); }
void Log::warning(const std::string& line) { write(LogLevel::WARNING, line); }
void Log::error(const std::string& line) { write(LogLevel::ERROR, line); }

std::string Log::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so the second pass needs its own.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    // Empty output and a formatting error both give an empty string.
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

void Log::set_all_to_stderr(bool on) {
    const std::lock_guard<std::mutex> lock(log_mutex());
    all_to_stderr() = on;
}

Log::Sink Log::set_sink_for_tests(Sink sink) {
    const std::lock_guard<std::mutex> lock(log_mutex());
    Sink old = sink_slot();
    sink_slot() = std::move(sink);
    return old;
}

}  // namespace eng
