// The game executable starts headless, runs frames, and ends cleanly when asked to quit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/test_support.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(GameExecutable, HeadlessRunEndsCleanlyOnATerminateOrAHangUp) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        // A fresh directory for each signal keeps the second run from finding the first run's log,
        // which already holds the lines searched for below.
        testing_support::TempDir dir;
        const std::string out_path = dir.file("out.txt");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            execl(LUMATRA_GAME_PATH, LUMATRA_GAME_PATH, "--headless", "--user-dir", dir.path().c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the test runner's own exit handlers in
            // the forked copy, and 127 then fails the exit status check in the parent.
            _exit(127);
        }
        // Wait until the loop runs, then let some frames pass.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A file the child has not created yet reads as an empty string, so polling may start at
        // once. After 30 seconds the loop gives up and the checks on the output report what is
        // missing.
        while (read_all(out_path).find("[App] Running (headless)") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string out = read_all(out_path);
        // A process killed by the signal's default action has not exited in this sense, so this
        // proves that the signal was handled.
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find("[App] Quit after"), std::string::npos) << out;
        EXPECT_EQ(out.find("Quit after 0 frames"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
}
