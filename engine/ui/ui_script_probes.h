// What a game tells the script runner about itself, so steps can ask about the game without the engine
// knowing it: the words its phase, screen and state steps accept, and readers for the run's phase, the
// screen shown and named whole-number values. A reader left empty means the game registered none; a step
// that needs it then fails with a message saying so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct UiScriptProbes {
    // The words a script may use; an empty list takes any word.
    std::vector<std::string> phases;
    std::vector<std::string> screens;
    std::vector<std::string> state_keys;

    // The phase of the run in progress (nullopt: no run).
    std::function<std::optional<std::string>()> phase;
    // The screen shown (nullopt: none yet).
    std::function<std::optional<std::string>()> screen;
    // A named value (nullopt: not known now, e.g. no run).
    std::function<std::optional<int64_t>(const std::string& key)> state;
};

}  // namespace eng
