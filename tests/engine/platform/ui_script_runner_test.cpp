// The UI script runner on the engine scene: scripted input gives what input pushed to the tree gives,
// failing steps report their line and keep the frame, bad scripts run nothing, the clock is fixed, and a
// shot is the presented frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/platform/app.h"
#include "engine/platform/ui_script_runner.h"
#include "engine/ui/scene_tree.h"
#include "support/test_support.h"
#include "tests/ui_script_scene/engine_script_scene.h"

using namespace eng;
using script_scene::EngineScriptScene;

namespace {

// Audio is off and no window is opened, so the apps in these tests don't depend on the machine's
// devices.
AppOptions headless(Size2i size = {1280, 720}) {
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.window_size = size;
    return o;
}

// An app with the engine scene, ready for a runner.
struct SceneApp {
    // The app is declared before the scene, so the scene is destroyed first, while the tree it was
    // built on still exists.
    App app;
    std::unique_ptr<EngineScriptScene> scene;
    explicit SceneApp(AppOptions options = headless()) : app(options) {
        // The constructor can't use ASSERT_TRUE, which returns from the enclosing function, so a
        // failed start is recorded and construction goes on.
        EXPECT_TRUE(app.start());
        scene = std::make_unique<EngineScriptScene>(app.tree());
    }
    // An unknown key gives -1, which none of the values expected in these tests equals.
    int64_t state(const char* key) const { return scene->state(key).value_or(-1); }
};

// The words are the scene's probes, which the parser needs as well as the runner. A script that
// doesn't parse fails the test with its line and message and yields an empty script, so the caller
// never dereferences an empty optional.
UiScript parsed(const std::string& text, const UiScriptProbes& words) {
    UiScript::Error error;
    std::optional<UiScript> s = UiScript::parse(text, words, error);
    EXPECT_TRUE(s) << error.line << ": " << error.message;
    return s ? *s : UiScript{};
}

}  // namespace

TEST(UiScriptRunner, ScriptedInputMatchesInputPushedToTheTree) {
    // Pushed to the tree, as the engine's input tests do.
    SceneApp direct;
    direct.app.iterate();
    SceneTree& tree = direct.app.tree();
    tree.push_input(InputEvent::mouse_button(MouseButton::LEFT, true, {208, 308}));
    for (int i = 1; i <= 12; ++i) {
        // Twelve equal moves of 200 / 12, about 16.7 px, take the pointer from 208 to exactly 408
        // at i = 12. The mask says that the left button is held, which makes the motion a drag.
        tree.push_input(InputEvent::mouse_motion({208.0f + 200.0f * i / 12.0f, 308}, {200.0f / 12.0f, 0}, MOUSE_MASK_LEFT));
    }
    tree.push_input(InputEvent::mouse_button(MouseButton::LEFT, false, {408, 308}));
    for (int i = 0; i < 3; ++i) {
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, true, {850, 150}));
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, false, {850, 150}));
    }
    tree.push_input(InputEvent::mouse_button(MouseButton::LEFT, true, {380, 140}));
    // The pointer leaves the button before the release, so the press must not count:
    // capture_presses stays 0.
    tree.push_input(InputEvent::mouse_motion({640, 650}, {260, 510}, MOUSE_MASK_LEFT));
    tree.push_input(InputEvent::mouse_button(MouseButton::LEFT, false, {640, 650}));
    direct.app.iterate();

    // The same gestures from a script, through SDL's queue.
    SceneApp scripted;
    // A second app with its own scene, so the two runs share no state and can be compared key by
    // key.
    UiScriptRunner runner(scripted.app, scripted.scene->probes());
    const UiScript script = parsed(
        "drag at:208,308 at:408,308\n"
        "wheel name:Scroll 3\n"
        "press name:CaptureButton\n"
        "release at:640,650\n",
        scripted.scene->probes());
    ASSERT_EQ(runner.run(script, "parity"), UiScriptRunner::EXIT_PASSED) << runner.failure();

    for (const char* key : {"slider", "scroll", "capture_presses"}) {
        EXPECT_EQ(scripted.state(key), direct.state(key)) << key;
    }
    // And what those tests find: 400 px of travel for 0..100, an eighth of a 100 px page a notch.
    EXPECT_EQ(scripted.state("slider"), 75);
    // Three exact eighths would make 37.5. 39 is three steps of 13, so each notch moves a whole
    // number of pixels.
    EXPECT_EQ(scripted.state("scroll"), 39);
    EXPECT_EQ(scripted.state("capture_presses"), 0);
}

TEST(UiScriptRunner, FailingStepsReportTheirLineAndKeepTheFrame) {
    struct Case {
        const char* step;
        const char* message;
    };
    // Each message is what follows the script name and line number. For a drag the wording tells
    // which end was not found: "drag" for the start and "drag to" for the end.
    const Case cases[] = {
        {"click name:Nope", "click name:Nope: not visible"},
        {"press text:\"Nope\"", "press text:\"Nope\": not visible"},
        {"release name:Nope", "release name:Nope: not visible"},
        {"hover name:Nope", "hover name:Nope: not visible"},
        {"drag name:Nope at:1,1", "drag name:Nope: not visible"},
        {"drag at:1,1 name:Nope", "drag to name:Nope: not visible"},
        {"scrub name:Nope", "scrub name:Nope: not visible"},
        {"wheel name:Nope 1", "wheel name:Nope: not visible"},
        {"type name:Nope \"x\"", "type name:Nope: not visible"},
        {"click name:OffScreen", "click name:OffScreen: not visible"},
        {"click text:\"Row 20\"", "click text:\"Row 20\": not visible"},
        {"click name:CountButton#2", "click name:CountButton#2: not visible"},
        {"click at:1280,10", "click at:1280,10: not visible"},
        {"expect name:ReadyLabel", "expect name:ReadyLabel: not visible"},
        {"expect_not name:CountButton", "expect_not name:CountButton: visible"},
        {"wait_until text:\"Nowhere\" 100", "wait_until text:\"Nowhere\": not visible after 100 ms"},
        {"wait_phase buy 100", "wait_phase: the game registers no phase reader for scripts"},
        {"expect_phase buy", "expect_phase: the game registers no phase reader for scripts"},
        {"expect_screen lobby", "expect_screen: the game registers no screen reader for scripts"},
        {"expect_state presses >= 5", "expect_state presses >= 5: presses is 1"},
        {"shot blocker/x.png", "shot blocker/x.png: cannot create the folder"},
    };
    SceneApp s;
    testing_support::TempDir shots;
    // With a plain file of this name in the shots directory, the folder needed for blocker/x.png
    // can't be created.
    shots.write("blocker", "a file where a folder would go");
    for (const Case& c : cases) {
        UiScriptRunner runner(s.app, s.scene->probes());
        runner.set_shots_dir(shots.path());
        const UiScript script = parsed("# a comment\nclick name:CountButton\n" + std::string(c.step) + "\nwait 1\n",
                                       s.scene->probes());
        const int64_t presses = s.state("presses");
        EXPECT_EQ(runner.run(script, "case.script"), UiScriptRunner::EXIT_FAILED) << c.step;
        const std::string expected = std::string("case.script:3: ") + c.message;
        // rfind with position 0 asks whether the text starts with the expected part. The full
        // message goes on, among other things with the path of the kept frame.
        EXPECT_EQ(runner.failure().rfind(expected, 0), 0u) << runner.failure();
        // The kept frame is named after the failing line, here 3.
        EXPECT_NE(runner.failure().find(shots.file("failed-3.png")), std::string::npos) << runner.failure();
        const Image shot = PngCodec::read_file(shots.file("failed-3.png"), PixelFormat::RGBA8);
        EXPECT_EQ(shot.width(), 1280) << c.step;
        // Removed so that the next case has to write its own file; a leftover would satisfy its
        // check.
        EXPECT_TRUE(FileSystem::remove_file(shots.file("failed-3.png")));
        EXPECT_EQ(s.state("presses"), presses + 1) << "the steps before ran: " << c.step;
        // A fresh scene for the next case.
        s.scene.reset();
        s.app.iterate();
        s.scene = std::make_unique<EngineScriptScene>(s.app.tree());
    }
}

TEST(UiScriptRunner, TheGamesReadersAnswerPhaseScreenAndStateSteps) {
    SceneApp s;
    std::optional<std::string> phase;
    int frames = 0;
    UiScriptProbes probes = s.scene->probes();
    // The reader captures phase by reference, so a step sees a change made by the callback below
    // while the script runs. An empty optional means that no run has started.
    probes.phase = [&]() -> std::optional<std::string> { return phase; };
    probes.screen = [] { return std::optional<std::string>("run"); };
    // The phase moves to sell ten frames after the run starts.
    ConnectionId tick = s.app.tree().scheduler().process_callbacks().connect([&](double) {
        // The count runs on across the cases, as they share one app. The first case must therefore
        // fail before the tenth frame.
        if (++frames == 10) phase = "sell";
    });
    struct Case {
        const char* script;
        int exit;
        const char* message;
    };
    // The order matters: the first case needs the phase still empty, the second waits until it
    // becomes sell, and the third finds it still at sell.
    const Case cases[] = {
        {"expect_phase buy", UiScriptRunner::EXIT_FAILED, "t:1: expect_phase buy: the run is not started"},
        {"wait_phase sell 1000\nexpect_phase sell\nexpect_screen run", UiScriptRunner::EXIT_PASSED, ""},
        {"wait_phase buy 200", UiScriptRunner::EXIT_FAILED, "t:1: wait_phase buy: still in sell after 200 ms"},
        {"expect_screen lobby", UiScriptRunner::EXIT_FAILED, "t:1: expect_screen lobby: the screen shown is run"},
    };
    testing_support::TempDir shots;
    for (const Case& c : cases) {
        UiScriptRunner runner(s.app, probes);
        runner.set_shots_dir(shots.path());
        EXPECT_EQ(runner.run(parsed(c.script, probes), "t"), c.exit) << c.script;
        EXPECT_EQ(runner.failure().rfind(c.message, 0), 0u) << runner.failure();
    }
    // The callback refers to phase and frames, which are destroyed before the app, so it is
    // disconnected while they still exist.
    s.app.tree().scheduler().process_callbacks().disconnect(tick);
}

TEST(UiScriptRunner, ABadScriptRunsNothing) {
    SceneApp s;
    testing_support::TempDir dir;
    // The first two lines are valid and the third is not. Had the steps run as they were read,
    // first.png would exist and frames would have been counted.
    dir.write("bad.script", "shot first.png\nwait 3\nclick text:\"unterminated\n");
    UiScriptRunner runner(s.app, s.scene->probes());
    runner.set_shots_dir(dir.path());
    EXPECT_EQ(runner.run_file(dir.file("bad.script")), UiScriptRunner::EXIT_BAD_SCRIPT);
    EXPECT_EQ(runner.failure(), dir.file("bad.script") + ":3: unterminated string");
    EXPECT_EQ(runner.frames(), 0u);
    EXPECT_FALSE(FileSystem::exists(dir.file("first.png")));
    // A file that can't be read ends with the same code as one that can't be parsed, again without
    // a frame.
    EXPECT_EQ(runner.run_file(dir.file("missing.script")), UiScriptRunner::EXIT_BAD_SCRIPT);
    EXPECT_EQ(runner.frames(), 0u);
}

TEST(UiScriptRunner, EveryFrameAdvancesTheClockBy1000Over60Ms) {
    SceneApp s;
    std::vector<double> deltas;
    ConnectionId tick = s.app.tree().scheduler().process_callbacks().connect([&](double d) { deltas.push_back(d); });
    UiScriptRunner runner(s.app, s.scene->probes());
    const int64_t start = Clock::ticks_usec();
    ASSERT_EQ(runner.run(parsed("wait 6\nwait_ms 1000\nexpect name:ReadyLabel\n", s.scene->probes()), "clock"),
              UiScriptRunner::EXIT_PASSED)
        << runner.failure();
    s.app.tree().scheduler().process_callbacks().disconnect(tick);
    // The first frame, six, then sixty for the second.
    EXPECT_EQ(runner.frames(), 67u);
    // The time is worked out from the frame count, not summed from rounded frames. 67 * 1000000 /
    // 60 is 1116666, while 67 steps of 16666 would give 1116622 and drift further with every
    // frame.
    EXPECT_EQ(runner.elapsed_usec(), 67 * 1000000 / 60);
    EXPECT_EQ(Clock::ticks_usec() - start, runner.elapsed_usec());
    ASSERT_EQ(deltas.size(), 67u);
    double total = 0.0;
    // The first delta is left out, as it is not one of the 66 steps between the run's frames,
    // which add up to 66 / 60 s.
    for (size_t i = 1; i < deltas.size(); ++i) {
        EXPECT_NEAR(deltas[i], 1.0 / 60.0, 1e-6);
        total += deltas[i];
    }
    EXPECT_NEAR(total, 66.0 / 60.0, 1e-6);
}

TEST(UiScriptRunner, WaitsBeyondTheClocksRangeRunUntilTheirEnd) {
    // Steps built by hand, past what the parser lets through: the deadline holds at the clock's end
    // instead of wrapping into the past.
    UiScriptStep until;
    until.kind = UiScriptStep::Kind::WAIT_UNTIL;
    // The target is borrowed from a parsed expect step, so only the kind and the limit are made by
    // hand.
    until.target = parsed("expect name:ReadyLabel\n", {}).steps.at(0).target;
    // Turning this many milliseconds into microseconds would overflow 64 bits, so the deadline has
    // to be held at the largest value.
    until.limit_ms = INT64_MAX;
    UiScriptStep forever;
    forever.kind = UiScriptStep::Kind::WAIT_MS;
    forever.number = INT64_MAX;
    {
        SceneApp s;
        UiScriptRunner runner(s.app, s.scene->probes());
        EXPECT_EQ(runner.run(UiScript{{until}}, "until"), UiScriptRunner::EXIT_PASSED) << runner.failure();
        // At 60 frames per second of script time, one second is 60 frames. A deadline that had
        // wrapped into the past would end the wait almost at once.
        EXPECT_GE(runner.frames(), 60u) << "the label shows after a second";
    }
    {
        // The game quits after 30 frames; the wait lasts until then.
        SceneApp s;
        int frames = 0;
        ConnectionId tick = s.app.tree().scheduler().process_callbacks().connect([&](double) {
            if (++frames == 30) s.app.quit();
        });
        UiScriptRunner runner(s.app, s.scene->probes());
        // The exit code is not checked here; what counts is that the wait lasted until the game
        // quit.
        runner.run(UiScript{{forever}}, "forever");
        EXPECT_GE(runner.frames(), 30u);
        s.app.tree().scheduler().process_callbacks().disconnect(tick);
    }
}

TEST(UiScriptRunner, AShotIsThePresentedFrameAtTheWindowsPixelSize) {
    // A real window (SDL's dummy driver) at content scale 1.5.
    AppOptions windowed;
    windowed.audio = false;
    windowed.window_size = {1920, 1080};
    SceneApp s(windowed);
    ASSERT_NE(s.app.window(), nullptr);
    testing_support::TempDir shots;
    UiScriptRunner runner(s.app, s.scene->probes());
    runner.set_shots_dir(shots.path());
    ASSERT_EQ(runner.run(parsed("type name:NameField \"abc\"\nshot frame.png\n", s.scene->probes()), "shot"),
              UiScriptRunner::EXIT_PASSED)
        << runner.failure();
    EXPECT_EQ(s.state("name_length"), 3) << "typed text arrives through SDL's text events";
    const Image shot = PngCodec::read_file(shots.file("frame.png"), PixelFormat::RGBA8);
    // The shot has the window's pixel size, not the 1280x720 logical size that the scale of 1.5
    // gives.
    ASSERT_EQ(shot.width(), 1920);
    ASSERT_EQ(shot.height(), 1080);
    // What the window's renderer holds after the present.
    SDL_Renderer* renderer = SDL_GetRenderer(s.app.window()->sdl_window());
    ASSERT_NE(renderer, nullptr);
    std::vector<uint8_t> shown(1920u * 1080u * 4u);
    // The packed format ABGR8888 lies in memory as R, G, B, A on a little-endian machine, the byte
    // order of the RGBA8 shot, so the two buffers can be compared byte by byte.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shown.data(), 1920 * 4), 0) << SDL_GetError();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), shot.data())) << "the shot differs from the presented frame";

    // Headless at a portrait size: the frame at that size.
    SceneApp portrait(headless({600, 1067}));
    UiScriptRunner again(portrait.app, portrait.scene->probes());
    again.set_shots_dir(shots.path());
    ASSERT_EQ(again.run(parsed("shot portrait.png\n", portrait.scene->probes()), "portrait"), UiScriptRunner::EXIT_PASSED);
    const Image tall = PngCodec::read_file(shots.file("portrait.png"), PixelFormat::RGBA8);
    EXPECT_EQ(tall.width(), 600);
    EXPECT_EQ(tall.height(), 1067);
}

TEST(UiScriptRunner, QuitEndsTheScriptAndFailsWhenTheGameStays) {
    {
        SceneApp s;
        UiScriptRunner runner(s.app, s.scene->probes());
        // The click would fail if it ran, so passing shows that the steps after quit are dropped
        // once the app is quitting.
        EXPECT_EQ(runner.run(parsed("quit\nclick name:Nope\n", s.scene->probes()), "q"), UiScriptRunner::EXIT_PASSED);
        EXPECT_TRUE(s.app.is_quitting());
    }
    {
        SceneApp s;
        s.app.set_auto_accept_quit(false);  // a game that asks first and never gets an answer
        testing_support::TempDir shots;
        UiScriptRunner runner(s.app, s.scene->probes());
        runner.set_shots_dir(shots.path());
        EXPECT_EQ(runner.run(parsed("quit\n", s.scene->probes()), "q"), UiScriptRunner::EXIT_FAILED);
        EXPECT_EQ(runner.failure().rfind("q:1: quit: the game did not exit within 5000 ms", 0), 0u) << runner.failure();
        // The limit is counted in script time, which moves 1/60 s a frame, so the 5 seconds are
        // about 300 frames and not a real wait.
        EXPECT_GE(runner.elapsed_usec(), 5000 * 1000);
    }
}
