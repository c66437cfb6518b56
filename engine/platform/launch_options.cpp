/*
 * Reads the arguments in one pass from left to right, then checks the rules that span several
 * options. A failure returns false with a message and can leave the result partly filled, so it is
 * meaningful only after true. --help is merely recorded, leaving the caller to show usage(). A
 * repeated option keeps its last value.
 */
#include "engine/platform/launch_options.h"

#include <charconv>

namespace eng {

// Splits at the first x and requires each side to be one complete number: "1280x720" passes, while
// "1280x", "1280x720x2" and "+5x5" fail. out is written only on success.
bool LaunchOptions::parse_size(const std::string& text, Size2i& out) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    const char* begin = text.data();
    const auto a = std::from_chars(begin, begin + x, w);
    const auto b = std::from_chars(begin + x + 1, begin + text.size(), h);
    // from_chars stops at the first character it cannot use without calling that an error, so the
    // end pointers are compared too. A number too large for int is reported through ec.
    if (a.ec != std::errc() || a.ptr != begin + x || b.ec != std::errc() || b.ptr != begin + text.size()) return false;
    if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return false;
    out = Size2i{w, h};
    return true;
}

bool LaunchOptions::parse(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out.help = true;
            continue;
        }
        if (a == "--headless") {
            out.headless = true;
            continue;
        }
        if (a == "--debug-tools") {
            out.debug_tools = true;
            continue;
        }
        // An option added to this list also needs its own branch below, because the final else
        // takes whatever is left as --shots.
        const bool takes_value =
            a == "--size" || a == "--user-dir" || a == "--seed" || a == "--script" || a == "--shots" ||
            a == "--frame-log";
        if (!takes_value) {
            error = "unknown option " + a;
            return false;
        }
        // An empty value counts as a missing one. Otherwise the next argument is taken as the
        // value whatever it looks like, even with leading dashes.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--size") {
            Size2i size;
            if (!parse_size(value, size)) {
                error = "--size takes WxH in pixels (e.g. 1280x720), not " + value;
                return false;
            }
            out.size = size;
        } else if (a == "--seed") {
            uint64_t seed = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), seed);
            // For an unsigned type from_chars accepts no minus sign, so "-1" fails here, as do
            // "12a" and numbers beyond 64 bits.
            if (r.ec != std::errc() || r.ptr != value.data() + value.size()) {
                error = "--seed takes a whole number from 0, not " + value;
                return false;
            }
            out.seed = seed;
        } else if (a == "--user-dir") {
            out.user_dir = value;
        } else if (a == "--script") {
            out.script = value;
        } else if (a == "--frame-log") {
            out.frame_log = value;
        } else {
            out.shots_dir = value;
        }
    }
    // Checked after the loop so that --shots may come before --script. --help waives the rule.
    if (out.shots_dir && !out.script && !out.help) {
        error = "--shots needs --script";
        return false;
    }
    if (out.frame_log && !out.script && !out.help) {
        error = "--frame-log needs --script";
        return false;
    }
    return true;
}

std::string LaunchOptions::usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--debug-tools] [--size WxH] [--user-dir DIR] [--seed N] [--script FILE [--shots DIR] [--frame-log FILE]]\n"
           "\n"
           "  --headless      no window: frames are drawn in memory\n"
           "  --debug-tools   show the developer tools\n"
           "  --size WxH      window (or headless frame) size in pixels, default 1280x720\n"
           "  --user-dir DIR  read and write saves and settings in DIR\n"
           "  --seed N        the seed of every run started\n"
           "  --script FILE   play the steps of FILE through the normal input path, then exit:\n"
           "                  0 when every step passed, 1 when one failed (FILE:LINE: on stderr and\n"
           "                  failed-LINE.png in the shots folder), 2 for a script that does not parse\n"
           "  --shots DIR     where a script's shots go, default the current folder\n"
           "  --frame-log FILE  writes each frame's cost in ms with the screen shown, when each screen\n"
           "                  first showed and the peak memory, for lumatra-tool measure frames\n"
           "  --help          this text\n";
}

}  // namespace eng
