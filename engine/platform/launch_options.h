// The command line every program on this engine takes: --help, --headless, --debug-tools, --size WxH,
// --user-dir DIR, --seed N, and --script FILE with --shots DIR and --frame-log FILE. Parsing refuses unknown options and bad values with a
// message; nothing starts before the whole line is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/window.h"

namespace eng {

struct LaunchOptions {
    bool help = false;
    bool headless = false;
    // The program's developer tools are shown.
    bool debug_tools = false;
    std::optional<Size2i> size;
    std::optional<std::string> user_dir;
    std::optional<uint64_t> seed;
    std::optional<std::string> script;
    std::optional<std::string> shots_dir;
    // Where a script run writes its frame times and peak memory.
    std::optional<std::string> frame_log;

    // The arguments after the program name; false with a message for a bad one.
    static bool parse(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);
    // The help text.
    static std::string usage(const std::string& program);
    // "WxH" in whole pixels, each side 1 to MAX_SIDE, nothing before or after; false for anything else.
    // The form every program's and tool's --size takes.
    static constexpr int MAX_SIDE = 8192;
    static bool parse_size(const std::string& text, Size2i& out);
};

}  // namespace eng
