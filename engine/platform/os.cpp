/*
 * Answers platform questions from SDL and from one process-wide state that holds the command line
 * and two test overrides. The overrides are looked at first, so a set one hides the real answer.
 * Headless detection needs set_cmdline_args to have run, because it searches the stored arguments
 * before it looks at the video driver.
 */
#include "engine/platform/os.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace eng {

namespace {

struct OsState {
    std::vector<std::string> args;
    std::optional<bool> headless_override;
    std::optional<std::string> locale_override;
};

OsState& state() {
    // Built on first use, so a call from another file's static initializer finds it ready.
    static OsState s;
    return s;
}

std::string lower(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold, hence the step
    // through unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The video driver SDL runs, else the first one it would try by the hint (which also reads the
// SDL_VIDEODRIVER setting); "" when neither names one.
std::string video_driver() {
    if (const char* current = SDL_GetCurrentVideoDriver()) return current;
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!hint) return {};
    std::string first(hint);
    // The hint may be a list: "dummy,x11" keeps "dummy".
    const size_t comma = first.find(',');
    if (comma != std::string::npos) first.resize(comma);
    return first;
}

bool is_headless_driver(const std::string& driver) {
    const std::string d = lower(driver);
    return d == "dummy" || d == "offscreen";
}

}  // namespace

std::string OS::os_name() { return SDL_GetPlatform(); }

bool OS::is_windows() { return os_name() == "Windows"; }

bool OS::is_android_build() { return os_name() == "Android"; }

bool OS::is_web_build() { return false; }

bool OS::is_desktop_build() {
    const std::string name = os_name();
    return name == "Linux" || name == "Windows" || name == "Mac OS X" || name == "FreeBSD";
}

std::string OS::locale() {
    if (state().locale_override) return *state().locale_override;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return {};
    std::string out;
    if (list[0].language && list[0].language[0] != '\0') {
        out = list[0].language;
        if (list[0].country && list[0].country[0] != '\0') out += std::string("_") + list[0].country;
    }
    // SDL leaves freeing the array to the caller; out already holds copies of its strings.
    SDL_free(list);
    if (out == "C" || out == "POSIX") return {};
    return out;
}

void OS::set_cmdline_args(std::vector<std::string> args) { state().args = std::move(args); }

const std::vector<std::string>& OS::cmdline_args() { return state().args; }

bool OS::has_cmdline_arg(const std::string& arg) {
    const auto& args = state().args;
    return std::find(args.begin(), args.end(), arg) != args.end();
}

bool OS::is_headless() {
    // An override of false wins too, even over --headless.
    if (state().headless_override) return *state().headless_override;
    return has_cmdline_arg(HEADLESS_ARG) || is_headless_driver(video_driver());
}

std::string OS::display_server_name() {
    if (is_headless()) return HEADLESS_DISPLAY;
    // Null until the video subsystem is initialised, and a std::string must not be built from
    // null.
    const char* current = SDL_GetCurrentVideoDriver();
    return current ? current : "";
}

void OS::set_headless_for_tests(std::optional<bool> headless) { state().headless_override = headless; }

void OS::set_locale_for_tests(std::optional<std::string> locale) { state().locale_override = std::move(locale); }

}  // namespace eng
