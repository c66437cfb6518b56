// A private X display for tests that need a real window system: starts Xvfb on a display number it
// picks itself (-displayfd), points DISPLAY and SDL's video driver at it while alive, and stops it again.
#pragma once

#include <string>
#include <sys/types.h>

namespace presentation_testing {

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The Xvfb program on PATH, or "" when it is not installed.
    static std::string find_program();
    // Starts the server and waits until it takes clients; false (with the reason) when it does not.
    bool start(std::string* error);
    const std::string& display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
    std::string _previous_display;
    bool _had_display = false;
};

}  // namespace presentation_testing
