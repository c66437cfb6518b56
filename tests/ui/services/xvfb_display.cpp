/*
 * Runs a private X server as a child process and makes it the display of the test process. A pipe
 * carries the display number from the child back to the parent, which then sets DISPLAY and SDL's
 * driver hint, so start() has to come before SDL opens its video system. The destructor puts the
 * environment back and then ends and reaps the child.
 */
#include "xvfb_display.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace presentation_testing {

// Walks PATH in order and returns the first executable match, as a shell would. An empty entry
// means the current directory, so "/usr/bin::/bin" tries "/usr/bin/Xvfb", "./Xvfb" and
// "/bin/Xvfb".
std::string XvfbDisplay::find_program() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool XvfbDisplay::start(std::string* error) {
    const std::string program = find_program();
    if (program.empty()) {
        if (error) *error = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        if (error) *error = "no pipe";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        if (error) *error = "fork failed";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        // The write end stays open across exec because pipe() sets no close-on-exec flag, so its
        // number is still valid in Xvfb.
        const std::string fd = std::to_string(fds[1]);
        execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and closing the pipe ends the parent's wait.
        _exit(127);
    }
    // The parent must drop its copy of the write end; otherwise read() would never report end of
    // file when the child dies early.
    close(fds[1]);
    // Stored before the wait, so the destructor also ends and reaps a child that never reports a
    // display.
    _pid = pid;
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, at most about 100 ms
        // later.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        if (error) *error = "Xvfb did not report a display";
        return false;
    }
    _display = ":" + number;
    const char* previous = std::getenv("DISPLAY");
    _had_display = previous != nullptr;
    if (previous) _previous_display = previous;
    setenv("DISPLAY", _display.c_str(), 1);
    // Override priority makes the hint win over an SDL_VIDEODRIVER variable in the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    return true;
}

XvfbDisplay::~XvfbDisplay() {
    if (_pid <= 0) return;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (_had_display) {
        setenv("DISPLAY", _previous_display.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    kill(_pid, SIGTERM);
    int status = 0;
    // Gives the server about two seconds (100 tries of 20 ms) to end on SIGTERM before SIGKILL;
    // the blocking wait after that leaves no zombie.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(_pid, &status, WNOHANG) == _pid) return;
        usleep(20000);
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, &status, 0);
}

}  // namespace presentation_testing
