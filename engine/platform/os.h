// Questions about the machine the game runs on: the operating system and kind of build, the system
// locale, the command line, and whether the process runs without a display ("headless": the
// --headless argument, or SDL's dummy or offscreen video driver).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

class OS {
public:
    static constexpr const char* HEADLESS_ARG = "--headless";
    static constexpr const char* HEADLESS_DISPLAY = "headless";

    // "Linux", "Windows", "Mac OS X", "Android", ... as SDL names the platform.
    static std::string os_name();
    static bool is_windows();
    static bool is_android_build();
    // This engine builds no web version, so never.
    static bool is_web_build();
    // A build for a desktop operating system.
    static bool is_desktop_build();

    // The user's first preferred locale as "language_COUNTRY" or "language" ("zh_CN", "en_US", "fr");
    // "" when the system names none (or only the "C" locale).
    static std::string locale();

    // The arguments after the program name, as the game was started.
    static void set_cmdline_args(std::vector<std::string> args);
    static const std::vector<std::string>& cmdline_args();
    static bool has_cmdline_arg(const std::string& arg);

    // No display: --headless, or SDL's dummy/offscreen video driver (the one running, or the one SDL
    // will pick when video has not started).
    static bool is_headless();
    // "headless" when headless, otherwise SDL's video driver ("x11", "wayland"); "" before video starts.
    static std::string display_server_name();

    // Test hooks: fix the answers (nullopt returns to the real ones).
    static void set_headless_for_tests(std::optional<bool> headless);
    static void set_locale_for_tests(std::optional<std::string> locale);
};

}  // namespace eng
