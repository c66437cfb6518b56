/*
 * Plays a parsed script against the application and turns the outcome into an exit code. run
 * executes the steps in order through _step, which finds targets by their visible rectangles,
 * pushes SDL input events and then calls _frame so that the application can handle them. During a
 * run time moves only in _frame: Clock is redirected to _now_usec, which advances by one frame's
 * worth per call, so limits count game time and not real time. The first failing step ends the run
 * with a reason and, if it can be written, a screenshot.
 */
#include "engine/platform/ui_script_runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/platform/app.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/ui_target_finder.h"

namespace eng {

namespace {

using Kind = UiScriptStep::Kind;

// Any button other than RIGHT becomes the left one.
uint8_t sdl_button(MouseButton b) { return b == MouseButton::RIGHT ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT; }

// Keys not listed are cast as they are, so a key that relies on the default case must have the
// same number as its SDL keycode.
SDL_Keycode sdl_key(Key k) {
    switch (k) {
        case Key::ENTER: return SDLK_RETURN;
        case Key::KP_ENTER: return SDLK_KP_ENTER;
        case Key::ESCAPE: return SDLK_ESCAPE;
        case Key::SPACE: return SDLK_SPACE;
        case Key::TAB: return SDLK_TAB;
        case Key::BACKSPACE: return SDLK_BACKSPACE;
        case Key::DELETE: return SDLK_DELETE;
        case Key::LEFT: return SDLK_LEFT;
        case Key::RIGHT: return SDLK_RIGHT;
        case Key::UP: return SDLK_UP;
        case Key::DOWN: return SDLK_DOWN;
        case Key::HOME: return SDLK_HOME;
        case Key::END: return SDLK_END;
        case Key::PAGE_UP: return SDLK_PAGEUP;
        case Key::PAGE_DOWN: return SDLK_PAGEDOWN;
        default: return static_cast<SDL_Keycode>(k);
    }
}

bool compare(int64_t a, UiScriptStep::Compare op, int64_t b) {
    switch (op) {
        case UiScriptStep::Compare::EQ: return a == b;
        case UiScriptStep::Compare::NE: return a != b;
        case UiScriptStep::Compare::LT: return a < b;
        case UiScriptStep::Compare::LE: return a <= b;
        case UiScriptStep::Compare::GT: return a > b;
        case UiScriptStep::Compare::GE: return a >= b;
    }
    return false;
}

const char* compare_text(UiScriptStep::Compare op) {
    switch (op) {
        case UiScriptStep::Compare::EQ: return "==";
        case UiScriptStep::Compare::NE: return "!=";
        case UiScriptStep::Compare::LT: return "<";
        case UiScriptStep::Compare::LE: return "<=";
        case UiScriptStep::Compare::GT: return ">";
        case UiScriptStep::Compare::GE: return ">=";
    }
    return "?";
}

// The start of text holding at most max bytes without cutting a character.
size_t utf8_cut(const std::string& text, size_t from, size_t max) {
    // end is the first byte left out. With max 4 and "abc" followed by a two-byte character and
    // more text, end starts at 4, inside that character, and moves back to 3.
    size_t end = std::min(text.size(), from + max);
    if (end == text.size()) return end;
    while (end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // Moving back all the way to from means that no character start was found in reach. Cutting at
    // max anyway keeps the result beyond from, so the loop in _text always advances.
    return end == from ? std::min(text.size(), from + max) : end;
}

// The game-clock time ms after now, in microseconds, held at the largest time instead of wrapping.
int64_t usec_after(int64_t now_usec, int64_t ms) {
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    if (ms <= 0) return now_usec;
    // Divides the room that is left instead of multiplying ms, so the test itself cannot overflow.
    // The max with 0 does the same for the subtraction when now_usec is negative.
    if (ms > (most - std::max<int64_t>(now_usec, 0)) / 1000) return most;
    return now_usec + ms * 1000;
}

std::string no_reader(const char* step, const char* what) {
    return std::string(step) + ": the game registers no " + what + " for scripts";
}

}  // namespace

UiScriptRunner::UiScriptRunner(App& app, UiScriptProbes probes) : _app(app), _probes(std::move(probes)) {
    // The start time must be read before the source is replaced; afterwards Clock would answer
    // with _now_usec itself. The lambda captures this, so the runner has to stay at one address
    // for as long as it is installed.
    _start_usec = Clock::ticks_usec();
    _now_usec = _start_usec;
    Clock::set_usec_source([this] { return _now_usec; });
}

// The installed lambda reads this object and must not outlive it.
UiScriptRunner::~UiScriptRunner() { Clock::set_usec_source(nullptr); }

int64_t UiScriptRunner::elapsed_usec() const { return _now_usec - _start_usec; }

void UiScriptRunner::_frame() {
    // Time is worked out anew from the total frame count instead of adding a rounded step: at 60
    // frames a second, frames 1, 2 and 3 fall on 16,666, 33,333 and 50,000 usec. The count goes up
    // first, so the application already sees the new time in iterate.
    ++_frames;
    // Exactly 1000/60 ms a frame over the run, with no drift from rounding.
    _now_usec = _start_usec + static_cast<int64_t>(_frames) * 1000000 / FRAMES_PER_SECOND;
    // The real cost of the frame needs steady_clock, because the game clock stands still during
    // iterate.
    const auto begin = std::chrono::steady_clock::now();
    _app.iterate();
    if (_frame_log) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        // Asked after iterate, so the log names the screen the frame ended on. A missing reader or
        // no screen is logged as an empty name.
        const std::optional<std::string> screen = _probes.screen ? _probes.screen() : std::nullopt;
        _frame_log->record(ms, screen.value_or(""));
    }
}

// Reads and parses the whole script before the application starts, so a syntax error on the last
// line is reported without playing the first step. Both kinds of bad input return EXIT_BAD_SCRIPT,
// which keeps them apart from a script that ran and failed.
int UiScriptRunner::run_file(const std::string& path) {
    const std::optional<std::string> text = FileSystem::read_file(path, 16ull << 20);
    if (!text) {
        _failure = path + ": cannot read the script";
        std::fprintf(stderr, "%s\n", _failure.c_str());
        return EXIT_BAD_SCRIPT;
    }
    UiScript::Error error;
    const std::optional<UiScript> script = UiScript::parse(*text, _probes, error);
    if (!script) {
        _failure = path + ":" + std::to_string(error.line) + ": " + error.message;
        std::fprintf(stderr, "%s\n", _failure.c_str());
        return EXIT_BAD_SCRIPT;
    }
    return run(*script, path);
}

int UiScriptRunner::run(const UiScript& script, const std::string& name) {
    // Clears the reason of an earlier run, so an empty _failure after this one means that it
    // passed.
    _failure.clear();
    if (!_app.start()) {
        _failure = name + ": the application did not start";
        std::fprintf(stderr, "%s\n", _failure.c_str());
        return EXIT_FAILED;
    }
    std::fprintf(stderr, "[UiScript] Running %s, shots in %s\n", name.c_str(),
                 _shots_dir.empty() ? "the current folder" : _shots_dir.c_str());
    // The first picture and layout, as a player sees them before acting.
    _frame();
    for (const UiScriptStep& step : script.steps) {
        std::string why;
        // Checked ahead of each step because the waits return success when the game quits under
        // them; the step that follows is the one that reports it.
        if (_app.is_quitting()) {
            why = "the game quit before this step";
        } else if (_step(step, why)) {
            // A quit step that succeeded ends the run at once: later steps are not played and the
            // summary below is not printed.
            if (_ended_by_quit) return _app.exit_code() == 0 ? EXIT_PASSED : EXIT_FAILED;
            continue;
        }
        _failure = name + ":" + std::to_string(step.line) + ": " + why;
        const std::string shot = "failed-" + std::to_string(step.line) + ".png";
        std::string shot_error;
        if (_shot(shot, shot_error)) {
            _failure += " (frame saved as " + _shot_path(shot) + ")";
        } else {
            _failure += " (" + shot_error + ")";
        }
        std::fprintf(stderr, "%s\n", _failure.c_str());
        return EXIT_FAILED;
    }
    std::fprintf(stderr, "[UiScript] %s passed: %zu steps, %llu frames, %lld ms of game time\n", name.c_str(),
                 script.steps.size(), static_cast<unsigned long long>(_frames),
                 static_cast<long long>(elapsed_usec() / 1000));
    return EXIT_PASSED;
}

// Looks the target up at the moment of the call and hands back the centre of its visible part, in
// the tree's coordinates. centre is left untouched on failure; verb only starts the message.
bool UiScriptRunner::_visible(const UiTarget& target, Vec2f& centre, std::string& why, const char* verb) const {
    const std::optional<Rect2f> r = UiTargetFinder::visible_rect(_app.tree(), target);
    if (!r) {
        why = std::string(verb) + " " + target.describe() + ": not visible";
        return false;
    }
    centre = r->center();
    return true;
}

bool UiScriptRunner::_step(const UiScriptStep& step, std::string& why) {
    SceneTree& tree = _app.tree();
    switch (step.kind) {
        case Kind::WAIT:
            // Quitting cuts the wait short but does not fail this step.
            for (int64_t i = 0; i < step.number && !_app.is_quitting(); ++i) _frame();
            return true;
        case Kind::WAIT_MS: {
            // Waits end on a whole frame, at or after the limit: from 0, a wait of 20 ms runs two
            // frames at 60 a second and ends at 33,333 usec.
            const int64_t until = usec_after(elapsed_usec(), step.number);
            while (elapsed_usec() < until && !_app.is_quitting()) _frame();
            return true;
        }
        case Kind::WAIT_UNTIL: {
            const int64_t until = usec_after(elapsed_usec(), step.limit_ms);
            // The target is looked for before the limit is tested. A limit of 0 therefore still
            // gets one look, and the frame that reaches the limit is looked at as well.
            for (;;) {
                if (UiTargetFinder::visible_rect(tree, step.target)) return true;
                if (elapsed_usec() >= until || _app.is_quitting()) break;
                _frame();
            }
            why = "wait_until " + step.target.describe() + ": not visible after " + std::to_string(step.limit_ms) + " ms";
            return false;
        }
        case Kind::WAIT_PHASE: {
            if (!_probes.phase) {
                why = no_reader("wait_phase", "phase reader");
                return false;
            }
            const int64_t until = usec_after(elapsed_usec(), step.limit_ms);
            // Lives outside the loop so that the failure message can name the last phase read.
            std::optional<std::string> phase;
            for (;;) {
                phase = _probes.phase();
                if (phase && *phase == step.word) return true;
                if (elapsed_usec() >= until || _app.is_quitting()) break;
                _frame();
            }
            why = "wait_phase " + step.word + ": still " + (phase ? "in " + *phase : std::string("without a run")) +
                  " after " + std::to_string(step.limit_ms) + " ms";
            return false;
        }
        case Kind::CLICK: return _click(step.target, why, "click");
        case Kind::PRESS:
        case Kind::RELEASE: {
            // A press leaves the button held after the step. Motion events of the following steps
            // then carry it as pressed, until a release step clears it.
            const bool pressed = step.kind == Kind::PRESS;
            Vec2f at;
            if (!_visible(step.target, at, why, pressed ? "press" : "release")) return false;
            _motion(at);
            _button(MouseButton::LEFT, pressed, at);
            _frame();
            return true;
        }
        case Kind::HOVER: {
            Vec2f at;
            if (!_visible(step.target, at, why, "hover")) return false;
            _motion(at);
            _frame();
            return true;
        }
        case Kind::DRAG: return _drag(step, why);
        case Kind::SCRUB: return _scrub(step, why);
        case Kind::WHEEL: {
            Vec2f at;
            if (!_visible(step.target, at, why, "wheel")) return false;
            _motion(at);
            const int direction = step.number < 0 ? 1 : -1;  // a negative count scrolls up, away from the player
            // One event and one frame per notch: a count of -3 sends three events of +1 over three
            // frames, not a single event of 3.
            for (int64_t i = 0; i < std::abs(step.number); ++i) {
                _wheel(direction, at);
                _frame();
            }
            // With a count of 0 the loop runs no frame, and the pointer motion queued above would
            // be left waiting for the next step.
            if (step.number == 0) _frame();
            return true;
        }
        case Kind::KEY:
            _key(step.key, true);
            // A frame between down and up lets the game see the key held; the second frame
            // delivers the release before the next step looks at the result.
            _frame();
            _key(step.key, false);
            _frame();
            return true;
        case Kind::TYPE:
            // SDL's text events name a window but no field, so the click has to come first to
            // choose where the text goes. ENTER afterwards confirms it.
            if (!_click(step.target, why, "type")) return false;
            _text(step.word);
            _frame();
            _key(Key::ENTER, true);
            _frame();
            _key(Key::ENTER, false);
            _frame();
            return true;
        case Kind::QUIT: return _quit(why);
        case Kind::EXPECT:
        case Kind::EXPECT_NOT: {
            // Tested once, as things stand now, without running a frame. Something that needs time
            // to appear has to be waited for in an earlier step.
            const bool seen = UiTargetFinder::visible_rect(tree, step.target).has_value();
            const bool wanted = step.kind == Kind::EXPECT;
            if (seen == wanted) return true;
            why = std::string(wanted ? "expect " : "expect_not ") + step.target.describe() +
                  (wanted ? ": not visible" : ": visible");
            return false;
        }
        case Kind::EXPECT_PHASE: {
            if (!_probes.phase) {
                why = no_reader("expect_phase", "phase reader");
                return false;
            }
            const std::optional<std::string> phase = _probes.phase();
            if (phase && *phase == step.word) return true;
            why = "expect_phase " + step.word + ": the run is " + (phase ? "in " + *phase : std::string("not started"));
            return false;
        }
        case Kind::EXPECT_SCREEN: {
            if (!_probes.screen) {
                why = no_reader("expect_screen", "screen reader");
                return false;
            }
            const std::optional<std::string> screen = _probes.screen();
            if (screen && *screen == step.word) return true;
            why = "expect_screen " + step.word + ": the screen shown is " + (screen ? *screen : std::string("none"));
            return false;
        }
        case Kind::EXPECT_STATE: {
            if (!_probes.state) {
                why = no_reader("expect_state", "state reader");
                return false;
            }
            const std::optional<int64_t> value = _probes.state(step.word);
            const std::string wanted = step.word + " " + compare_text(step.compare) + " " + std::to_string(step.number);
            // An unknown value fails every comparison, != included, instead of counting as some
            // default number.
            if (!value) {
                why = "expect_state " + wanted + ": " + step.word + " is not known now";
                return false;
            }
            if (compare(*value, step.compare, step.number)) return true;
            why = "expect_state " + wanted + ": " + step.word + " is " + std::to_string(*value);
            return false;
        }
        case Kind::SHOT:
            if (!_shot(step.word, why)) return false;
            std::fprintf(stderr, "[UiScript] Shot %s\n", _shot_path(step.word).c_str());
            return true;
        case Kind::RESIZE: {
            const Size2i size{step.width, step.height};
            _app.resize(size);
            // One frame runs even if the size already matches. Up to 30 more follow while it
            // differs, and the step succeeds whether or not the window ends up at the requested
            // size.
            _frame();
            // A window manager may take a few frames to give the window its new size.
            for (int i = 0; i < 30 && _app.window() && _app.window()->size() != size; ++i) _frame();
            return true;
        }
        case Kind::LOG:
            std::fprintf(stderr, "%s\n", step.word.c_str());
            return true;
    }
    why = "unknown step";
    return false;
}

// Press and release go out in separate frames, both at the point found before the press. If the
// target moves or vanishes in between, the release still lands on the old spot. TYPE uses this
// too, with its own verb for the message.
bool UiScriptRunner::_click(const UiTarget& target, std::string& why, const char* verb) {
    Vec2f at;
    if (!_visible(target, at, why, verb)) return false;
    _motion(at);
    _button(MouseButton::LEFT, true, at);
    _frame();
    _button(MouseButton::LEFT, false, at);
    _frame();
    return true;
}

bool UiScriptRunner::_drag(const UiScriptStep& step, std::string& why) {
    Vec2f from;
    Vec2f to;
    if (!_visible(step.target, from, why, "drag")) return false;
    // Both ends are found before the button goes down. A missing destination then fails without
    // leaving the button held, and layout changes during the drag do not move the end point.
    if (!_visible(step.to, to, why, "drag to")) return false;
    _motion(from);
    _button(step.button, true, from);
    _frame();
    for (int64_t i = 1; i <= step.number; ++i) {
        // Equal parts of the way: 4 steps from x = 100 to x = 300 visit 150, 200, 250 and 300.
        // With 0 steps the loop is skipped, so the division by zero never happens and the release
        // alone goes to the end point.
        const float f = static_cast<float>(i) / static_cast<float>(step.number);
        _motion(from + (to - from) * f);
        _frame();
    }
    _button(step.button, false, to);
    _frame();
    return true;
}

bool UiScriptRunner::_scrub(const UiScriptStep& step, std::string& why) {
    const std::optional<Rect2f> r = UiTargetFinder::visible_rect(_app.tree(), step.target);
    if (!r) {
        why = "scrub " + step.target.describe() + ": not visible";
        return false;
    }
    // Pressed at the centre (a player starts on the stone, not beside it), then rows over the middle
    // 60 % of the rectangle, left to right and back.
    const float left = r->position.x + r->size.x * 0.2f;
    // A rectangle from x = 100 that is 200 wide is rubbed between 140 and 260.
    const float right = r->position.x + r->size.x * 0.8f;
    const int passes = static_cast<int>(step.number);
    // Puts each row in the middle of its share of the 60 % band. In a rectangle 100 high, 3 passes
    // run at 30, 50 and 70 below its top, and a single pass at 50. passes divides here, so it must
    // be at least 1.
    auto row_y = [&](int i) {
        return r->position.y + r->size.y * (0.2f + 0.6f * (static_cast<float>(i) + 0.5f) / static_cast<float>(passes));
    };
    Vec2f at = r->position + r->size * 0.5f;
    _motion(at);
    _button(MouseButton::LEFT, true, at);
    _frame();
    // Over to the first row's start without lifting.
    const Vec2f centre = at;
    const Vec2f start(left, row_y(0));
    // The bound and the divisor use the same integer half, so the last step lands on the start of
    // the first row.
    for (int s = 1; s <= SCRUB_STEPS_PER_PASS / 2; ++s) {
        at = centre + (start - centre) * (static_cast<float>(s) / (SCRUB_STEPS_PER_PASS / 2));
        _motion(at);
        _frame();
    }
    for (int i = 0; i < passes; ++i) {
        // Even rows run to the right and odd rows to the left, so each row begins on the side
        // where the one before it ended.
        const float from = (i % 2 == 0) ? left : right;
        const float to = (i % 2 == 0) ? right : left;
        // The first row needs no such move, because the approach from the centre already ended at
        // its start.
        if (i > 0) {
            at = Vec2f(from, row_y(i));
            _motion(at);
            _frame();
        }
        for (int s = 1; s <= SCRUB_STEPS_PER_PASS; ++s) {
            at = Vec2f(from + (to - from) * static_cast<float>(s) / SCRUB_STEPS_PER_PASS, row_y(i));
            _motion(at);
            _frame();
        }
    }
    _button(MouseButton::LEFT, false, at);
    _frame();
    return true;
}

bool UiScriptRunner::_quit(std::string& why) {
    SDL_Event e{};
    // With a window the request is a close event for that window, the kind its close button
    // causes, so the game's own handling of it is exercised. SDL_QUIT is used when there is no
    // window to name.
    if (Window* w = _app.window()) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = w->id();
    } else {
        e.type = SDL_QUIT;
    }
    SDL_PushEvent(&e);
    // Pushing the event only asks; the game gets frames to react until it quits or QUIT_LIMIT_MS
    // of game time have passed.
    const int64_t until = usec_after(elapsed_usec(), QUIT_LIMIT_MS);
    while (!_app.is_quitting() && elapsed_usec() < until) _frame();
    if (!_app.is_quitting()) {
        why = "quit: the game did not exit within " + std::to_string(QUIT_LIMIT_MS) + " ms";
        return false;
    }
    if (_app.exit_code() != 0) {
        why = "quit: the game exited with code " + std::to_string(_app.exit_code());
        return false;
    }
    // Set only after a quit with exit code 0. run reads it to stop there instead of failing the
    // next step with "the game quit before this step".
    _ended_by_quit = true;
    return true;
}

std::string UiScriptRunner::_shot_path(const std::string& file) const {
    // An empty folder leaves the name relative to the current one. "shots" and "shots/" both give
    // "shots/a.png".
    if (_shots_dir.empty()) return file;
    return _shots_dir.back() == '/' ? _shots_dir + file : _shots_dir + "/" + file;
}

bool UiScriptRunner::_shot(const std::string& file, std::string& why) {
    const std::string path = _shot_path(file);
    const size_t slash = path.rfind('/');
    // The folder is cut from the joined path, so a name such as "menu/a.png" gets its subfolder
    // too. A slash at position 0 is the root, which would leave an empty name to create.
    if (slash != std::string::npos && slash > 0 && !FileSystem::make_dirs(path.substr(0, slash))) {
        why = "shot " + file + ": cannot create the folder of " + path;
        return false;
    }
    const Image frame = _app.frame_image();
    // An image without width counts as a failed shot and is never passed to the encoder.
    if (frame.width() <= 0 || !PngCodec::write_file(path, frame)) {
        why = "shot " + file + ": cannot write " + path;
        return false;
    }
    return true;
}

// Events go into SDL's queue in window coordinates, as the platform would deliver them.
void UiScriptRunner::_motion(const Vec2f& at) {
    const Vec2f w = _app.content_scale().logical_to_window(at);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Without a window the event carries id 0.
    e.motion.windowID = _app.window() ? _app.window()->id() : 0;
    e.motion.x = static_cast<int>(std::lround(w.x));
    e.motion.y = static_cast<int>(std::lround(w.y));
    // Counted from the last motion event sent, in rounded window coordinates, so the relative
    // moves add up exactly to the positions. _last_x and _last_y may change only after both
    // differences are taken.
    e.motion.xrel = e.motion.x - _last_x;
    e.motion.yrel = e.motion.y - _last_y;
    // The held buttons travel with the motion, which is how a drag differs from a hover.
    e.motion.state = _sdl_buttons;
    _last_x = e.motion.x;
    _last_y = e.motion.y;
    SDL_PushEvent(&e);
}

void UiScriptRunner::_button(MouseButton button, bool pressed, const Vec2f& at) {
    const Vec2f w = _app.content_scale().logical_to_window(at);
    const uint8_t b = sdl_button(button);
    if (pressed) {
        // SDL_BUTTON turns a button number into its bit: left is 1 and right is 4. The mask is
        // kept here for later calls of _motion, so every press needs its release to clear the bit.
        _sdl_buttons |= SDL_BUTTON(b);
    } else {
        _sdl_buttons &= ~SDL_BUTTON(b);
    }
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = _app.window() ? _app.window()->id() : 0;
    e.button.button = b;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(std::lround(w.x));
    e.button.y = static_cast<int>(std::lround(w.y));
    SDL_PushEvent(&e);
}

void UiScriptRunner::_wheel(int direction, const Vec2f& at) {
    const Vec2f w = _app.content_scale().logical_to_window(at);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = _app.window() ? _app.window()->id() : 0;
    // Positive y is away from the user in SDL's normal direction. preciseY repeats the value for
    // code that reads the fractional field.
    e.wheel.y = direction;
    e.wheel.preciseY = static_cast<float>(direction);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = static_cast<int>(std::lround(w.x));
    e.wheel.mouseY = static_cast<int>(std::lround(w.y));
    SDL_PushEvent(&e);
}

void UiScriptRunner::_key(Key key, bool pressed) {
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = _app.window() ? _app.window()->id() : 0;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    // Only the keycode is filled in, with no scancode or modifiers, so a handler has to go by sym.
    e.key.keysym.sym = sdl_key(key);
    SDL_PushEvent(&e);
}

void UiScriptRunner::_text(const std::string& text) {
    for (size_t from = 0; from < text.size();) {
        // Long text is split over several events because SDL's text buffer has a fixed size. All
        // pieces are queued here without a frame between them, and an empty text queues nothing.
        const size_t to = utf8_cut(text, from, TEXT_CHUNK_BYTES);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = _app.window() ? _app.window()->id() : 0;
        // Copies no ending zero, so TEXT_CHUNK_BYTES must stay below the size of the event's
        // buffer.
        std::memcpy(e.text.text, text.data() + from, to - from);
        SDL_PushEvent(&e);
        from = to;
    }
}

}  // namespace eng
