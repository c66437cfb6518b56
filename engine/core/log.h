// Process-wide log: plain prints for progress, warnings for bad data, errors for failed resource work.
// Lines carry their component in brackets ("[SaveService] ..."); callers format them with Log::format.
// Safe to call from any thread; lines are written whole, one at a time.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { PRINT, WARNING, ERROR };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void print(const std::string& line);
    static void warning(const std::string& line);
    static void error(const std::string& line);
    static void write(LogLevel level, const std::string& line);

    // printf-style formatting into a std::string.
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Tools send every level to stderr so stdout carries only results.
    static void set_all_to_stderr(bool on);
    // Replaces the output (nullptr restores the streams). Returns the previous sink.
    static Sink set_sink_for_tests(Sink sink);
};

}  // namespace eng
