// The game in a real window on a private X display: closing the window in the middle of a run and starting
// the game again continues the same day with the same cash; a returning player reaches the buy phase and
// the window shows it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "data/phase.h"
#include "engine/core/file_system.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "ui/services/xvfb_display.h"

// Last: the X headers define short macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class GameWindowTest : public ::testing::Test {
protected:
    // The shell command that plays the script NAME.script (written from script_text) in a window on the
    // display, its output in NAME.log and its shots in NAME-shots.
    std::string game_command(const std::string& display, const std::string& script_text, const std::string& name) {
        const std::string script = work.file(name + ".script");
        work.write(name + ".script", script_text);
        // The window draws through SDL's own framebuffer, as on a machine without a GPU: Mesa's GL driver,
        // unloaded at exit, would leave allocations the leak checker cannot name.
        // exec: the command's process is the timeout guarding the game, so its id ends the game.
        return "cd '" + testing_support::source_dir() + "' && exec env DISPLAY=" + display +
               " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software"
               " SDL_FRAMEBUFFER_ACCELERATION=0 timeout -k 5 120 '" + LUMATRA_GAME_PATH + "' --script '" + script +
               "' --user-dir '" + user_dir() + "' --shots '" + work.file(name + "-shots") +
               "' --seed 3 --size 1280x720 > '" + work.file(name + ".log") + "' 2>&1";
    }
    // Plays a script in a window on the display; answers the exit code and keeps the output.
    int play(const std::string& display, const std::string& script_text, const std::string& name) {
        const int status = std::system(game_command(display, script_text, name).c_str());
        output = eng::FileSystem::read_file(work.file(name + ".log"), 1 << 20).value_or("");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string user_dir() const { return work.file("user"); }

    testing_support::TempDir work;
    std::string output;
};

TEST_F(GameWindowTest, ClosingTheWindowMidRunAndStartingAgainContinuesTheSameDayAndCash) {
    if (presentation_testing::XvfbDisplay::find_program().empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it); this test needs a private X display";
    }
    presentation_testing::XvfbDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(&error)) << error;
    ASSERT_TRUE(eng::FileSystem::make_dirs(user_dir()));
    const auto meta = eng::FileSystem::read_file(
        testing_support::fixture_path("user_dirs/tutorial_completed/lumatra_pc_demo_meta.save"), 1 << 16);
    ASSERT_TRUE(meta);
    ASSERT_TRUE(eng::FileSystem::atomic_write(user_dir() + "/lumatra_pc_demo_meta.save", *meta));

    // Day 1: a stone bought, scratching begun; then the window's close button.
    ASSERT_EQ(play(display.display(),
                   "wait_until name:PCMenuRow_start_stall\n"
                   "click name:PCMenuRow_start_stall\n"
                   "wait_until name:LobbyStartButton\n"
                   "click name:LobbyStartButton\n"
                   "wait_until name:RunHudRow 5000\n"
                   "click name:MarketCashBuyButton_0\n"
                   "wait 2\n"
                   "click name:TutorialTargetBuyContinue\n"
                   "wait_phase scratch\n"
                   "quit\n",
                   "first"),
              0)
        << output;
    const std::string previous = eng::FileSystem::user_data_dir();
    eng::FileSystem::set_user_data_dir_for_tests(user_dir());
    lm::SaveService saves;
    const auto snapshot = saves.load_run_snapshot();
    eng::FileSystem::set_user_data_dir_for_tests(previous);
    ASSERT_FALSE(snapshot.empty()) << output;
    EXPECT_EQ(snapshot.phase, static_cast<int64_t>(lm::Phase::SCRATCH));
    const int64_t day = snapshot.state->day;
    const int64_t cash = snapshot.state->cash;
    EXPECT_EQ(snapshot.state->owned_stones.size(), 1u);

    // Started again: the lobby offers the saved day, and continuing lands in it.
    EXPECT_EQ(play(display.display(),
                   "wait_until name:PCMenuRow_start_stall\n"
                   "click name:PCMenuRow_start_stall\n"
                   "wait_until name:LobbyContinueButton\n"
                   "expect text:\"第 " + std::to_string(day) + " 天\"\n"
                   "click name:LobbyContinueButton\n"
                   "wait_until name:RunHudRow 5000\n"
                   "expect_screen run\n"
                   "expect_phase scratch\n"
                   "expect_state day == " + std::to_string(day) + "\n"
                   "expect_state cash == " + std::to_string(cash) + "\n"
                   "expect_state owned_stones == 1\n"
                   "quit\n",
                   "second"),
              0)
        << output;
}

// The real window opens on the loading screen, passes its texts in order and reaches the lobby of a
// returning player; a first-time player's start reaches the tutorial's run intro instead.
TEST_F(GameWindowTest, TheWindowOpensOnTheLoadingScreenAndReachesTheLobbyOrTheTutorial) {
    if (presentation_testing::XvfbDisplay::find_program().empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it); this test needs a private X display";
    }
    presentation_testing::XvfbDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(&error)) << error;
    const std::string loading_steps =
        "expect_screen loading\n"
        "wait_until text:\"摆好摊位\" 2000\n"
        "wait_until text:\"擦亮原石\" 2000\n"
        "wait_until text:\"马上开始\" 2000\n";
    ASSERT_EQ(play(display.display(), loading_steps + "wait_until name:RunIntroCard 5000\nexpect_screen intro\nquit\n",
                   "fresh"),
              0)
        << output;

    eng::FileSystem::remove_file(user_dir() + "/lumatra_pc_demo_run.save");
    const auto meta = eng::FileSystem::read_file(
        testing_support::fixture_path("user_dirs/tutorial_completed/lumatra_pc_demo_meta.save"), 1 << 16);
    ASSERT_TRUE(meta);
    ASSERT_TRUE(eng::FileSystem::atomic_write(user_dir() + "/lumatra_pc_demo_meta.save", *meta));
    EXPECT_EQ(play(display.display(),
                   loading_steps + "wait_until name:PCMenuRow_start_stall 5000\nexpect_screen lobby\nshot lobby.png\nquit\n",
                   "returning"),
              0)
        << output;
}

// A returning player's game in a real window: the lobby, the level select's start, the buy phase; the
// window's pixels, read back from the X server while the game still shows it, are a drawn screen.
TEST_F(GameWindowTest, TheWindowReachesTheBuyPhaseThroughTheLobbyAndShowsADrawnScreen) {
    if (presentation_testing::XvfbDisplay::find_program().empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it); this test needs a private X display";
    }
    presentation_testing::XvfbDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(&error)) << error;
    const auto meta = eng::FileSystem::read_file(
        testing_support::fixture_path("user_dirs/tutorial_completed/lumatra_pc_demo_meta.save"), 1 << 16);
    ASSERT_TRUE(meta);
    ASSERT_TRUE(eng::FileSystem::make_dirs(user_dir()));
    ASSERT_TRUE(eng::FileSystem::atomic_write(user_dir() + "/lumatra_pc_demo_meta.save", *meta));
    // The script holds the buy phase on screen (a day of game clock: scripted frames run faster than
    // real time) until the test has read the window and ended the game.
    const std::string steps = "wait_until name:PCMenuRow_start_stall 5000\n"
                              "expect_screen lobby\n"
                              "click name:PCMenuRow_start_stall\n"
                              "wait_until name:LobbyStartButton\n"
                              "click name:LobbyStartButton\n"
                              "wait_phase buy 5000\n"
                              "wait_until name:RunHudRow 3000\n"
                              "wait 10\n"
                              "shot buy.png\n"
                              "wait_until text:\"never shown\" 86400000\n";
    const std::string pid_file = work.file("smoke.pid");
    const std::string command = "(" + game_command(display.display(), steps, "smoke") + " & echo $! > '" + pid_file + "')";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shot = work.file("smoke-shots/buy.png");
    for (int i = 0; i < 600 && !eng::FileSystem::exists(shot); ++i) usleep(100000);
    ASSERT_TRUE(eng::FileSystem::exists(shot)) << eng::FileSystem::read_file(work.file("smoke.log"), 1 << 20).value_or("");
    usleep(300000);

    Display* x = XOpenDisplay(display.display().c_str());
    ASSERT_NE(x, nullptr);
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, 1280, 720, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::set<unsigned long> colours;
    for (int y = 0; y < 720; y += 4) {
        for (int px = 0; px < 1280; px += 4) colours.insert(XGetPixel(image, px, y));
    }
    XDestroyImage(image);
    XCloseDisplay(x);
    const std::string pid = eng::FileSystem::read_file(pid_file, 64).value_or("");
    if (!pid.empty()) {
        const auto game = static_cast<pid_t>(std::stol(pid));
        kill(game, SIGTERM);
        for (int i = 0; i < 100 && kill(game, 0) == 0; ++i) usleep(50000);
    }
    // A blank or single-coloured window has a handful of colours; the stall's stones, paper and text
    // give hundreds.
    EXPECT_GT(colours.size(), 200u);
}

}  // namespace
