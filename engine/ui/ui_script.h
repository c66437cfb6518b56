// A script of player actions, parsed from its text: one step a line (waits, pointer and key input,
// expectations, screenshots, resizes, log lines), blank lines and lines starting with "#" ignored. Parsing
// checks every line before anything runs; the first bad line is reported with its number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/input_event.h"
#include "engine/ui/ui_script_probes.h"
#include "engine/ui/ui_target.h"

namespace eng {

struct UiScriptStep {
    enum class Kind {
        WAIT, WAIT_MS, WAIT_UNTIL, WAIT_PHASE,
        CLICK, PRESS, RELEASE, HOVER, DRAG, SCRUB, WHEEL, KEY, TYPE, QUIT,
        EXPECT, EXPECT_NOT, EXPECT_PHASE, EXPECT_SCREEN, EXPECT_STATE,
        SHOT, RESIZE, LOG,
    };
    enum class Compare { EQ, NE, LT, LE, GT, GE };

    static constexpr int64_t DEFAULT_LIMIT_MS = 10000;
    static constexpr int DEFAULT_DRAG_STEPS = 12;
    static constexpr int DEFAULT_SCRUB_PASSES = 8;
    // The longest wait a script may ask for: a day of game clock, in ms and in frames at 60 a second.
    static constexpr int64_t MAX_WAIT_MS = 24ll * 60 * 60 * 1000;
    static constexpr int64_t MAX_WAIT_FRAMES = MAX_WAIT_MS * 60 / 1000;

    Kind kind = Kind::WAIT;
    int line = 0;
    std::string source;  // the line as written, trimmed
    UiTarget target;     // the target, or a drag's start
    UiTarget to;         // a drag's end
    // wait frames, wait_ms milliseconds, wheel notches, scrub passes, drag steps, expect_state value.
    int64_t number = 0;
    int64_t limit_ms = DEFAULT_LIMIT_MS;
    // A phase, screen or state key; the shot file (a relative path inside the shots folder); the typed or
    // logged text.
    std::string word;
    Compare compare = Compare::EQ;
    Key key = Key::NONE;
    MouseButton button = MouseButton::LEFT;
    int width = 0;  // resize
    int height = 0;
};

struct UiScript {
    std::vector<UiScriptStep> steps;

    struct Error {
        int line = 0;
        std::string message;
    };
    // The words of the phase, screen and state steps are checked against the probes' lists.
    static std::optional<UiScript> parse(std::string_view text, const UiScriptProbes& vocabulary, Error& error);

    // The key a script names: Escape, Return, Space, Tab, BackSpace, Delete, Left, Right, Up, Down, Home,
    // End, or one letter or digit.
    static std::optional<Key> key_from_name(std::string_view name);
};

}  // namespace eng
