// Plays a script on a running App through its normal input path: pointer, wheel, key and text events are
// pushed into SDL's event queue and reach the scene as a player's would (hit-testing, capture, bubbling),
// one frame per event group. While it runs the game clock is fixed: every frame advances it by exactly
// 1000/60 ms, whatever the wall time. A failing step is reported as "FILE:LINE: what failed" on stderr,
// and the frame is saved as failed-LINE.png in the shots folder.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/frame_time_log.h"
#include "engine/core/vec2f.h"
#include "engine/ui/input_event.h"
#include "engine/ui/ui_script.h"
#include "engine/ui/ui_script_probes.h"

namespace eng {

class App;

class UiScriptRunner {
public:
    static constexpr int EXIT_PASSED = 0;
    static constexpr int EXIT_FAILED = 1;
    static constexpr int EXIT_BAD_SCRIPT = 2;
    static constexpr int FRAMES_PER_SECOND = 60;
    static constexpr int64_t QUIT_LIMIT_MS = 5000;
    static constexpr int SCRUB_STEPS_PER_PASS = 8;
    // Text input arrives in pieces of at most this many bytes, as SDL's event holds them.
    static constexpr size_t TEXT_CHUNK_BYTES = 31;

    // Takes over the game clock until destroyed.
    UiScriptRunner(App& app, UiScriptProbes probes);
    ~UiScriptRunner();
    UiScriptRunner(const UiScriptRunner&) = delete;
    UiScriptRunner& operator=(const UiScriptRunner&) = delete;

    // Where shot writes; "" is the current folder.
    void set_shots_dir(std::string dir) { _shots_dir = std::move(dir); }
    const std::string& shots_dir() const { return _shots_dir; }

    // Reads and parses the file, then runs it: EXIT_BAD_SCRIPT (nothing run) when it cannot be read or
    // does not parse.
    int run_file(const std::string& path);
    // Runs a parsed script; name starts the failure message.
    int run(const UiScript& script, const std::string& name);

    // Game-clock time and frames since the runner started.
    int64_t elapsed_usec() const;
    uint64_t frames() const { return _frames; }
    // The last failure as reported ("FILE:LINE: ..."), empty when none.
    const std::string& failure() const { return _failure; }
    // Each frame's wall-clock cost and the screen shown go to log (not owned; null: none).
    void set_frame_log(FrameTimeLog* log) { _frame_log = log; }

private:
    bool _step(const UiScriptStep& step, std::string& why);
    void _frame();
    bool _visible(const UiTarget& target, Vec2f& centre, std::string& why, const char* verb) const;
    // Events, in logical pixels.
    void _motion(const Vec2f& at);
    void _button(MouseButton button, bool pressed, const Vec2f& at);
    void _wheel(int direction, const Vec2f& at);
    void _key(Key key, bool pressed);
    void _text(const std::string& text);
    bool _click(const UiTarget& target, std::string& why, const char* verb);
    bool _drag(const UiScriptStep& step, std::string& why);
    bool _scrub(const UiScriptStep& step, std::string& why);
    bool _quit(std::string& why);
    bool _shot(const std::string& file, std::string& why);
    std::string _shot_path(const std::string& file) const;

    App& _app;
    UiScriptProbes _probes;
    std::string _shots_dir;
    int64_t _start_usec = 0;
    int64_t _now_usec = 0;
    uint64_t _frames = 0;
    FrameTimeLog* _frame_log = nullptr;
    uint32_t _sdl_buttons = 0;
    int _last_x = 0;
    int _last_y = 0;
    bool _ended_by_quit = false;
    std::string _failure;
};

}  // namespace eng
