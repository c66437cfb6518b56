// Helpers for tests: a temporary folder removed afterwards, a log capture, fixture and tool paths.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace testing_support {

// A fresh folder under the build tree's test-tmp (or /tmp), removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const;
    void write(const std::string& name, const std::string& text) const;

private:
    std::string _path;
};

// Collects log lines while alive (nothing reaches the terminal).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::pair<eng::LogLevel, std::string>>& lines() const { return _lines; }
    int count(eng::LogLevel level) const;
    bool contains(const std::string& text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<std::pair<eng::LogLevel, std::string>> _lines;
    eng::Log::Sink _previous;
};

// A wall-clock limit for a job that must stay fast (a hostile file read in under a second): the
// optimised build is held to `release`, an unoptimised or sanitised one to ten times that.
inline std::chrono::milliseconds time_limit(std::chrono::milliseconds release) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    return release * 10;
#else
    return release;
#endif
}

// The source tree (fixtures live under tests/fixtures).
std::string source_dir();
std::string fixture_path(const std::string& relative);

// Runs lumatra-tool with the given arguments; answers the exit code and fills stdout/stderr.
int run_tool(const std::vector<std::string>& args, std::string* out, std::string* err = nullptr);

}  // namespace testing_support
