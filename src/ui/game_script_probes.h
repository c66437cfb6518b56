// What the game's UI scripts may ask about it: the phase, screen and state words of the script format,
// and the readers behind expect_phase, wait_phase, expect_screen and expect_state, which the main screen
// registers once it exists. With no reader registered those steps fail with a message saying so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ui_script_probes.h"

namespace lm {

class GameScriptProbes {
public:
    using TextReader = std::function<std::optional<std::string>()>;
    using ValueReader = std::function<std::optional<int64_t>(const std::string& key)>;

    // buy, scratch, craft, sell, item_shop, rent, result.
    static const std::vector<std::string>& phases();
    // loading, lobby, intro, run, result.
    static const std::vector<std::string>& screens();
    // day, max_days, cash, rent_due, owned_stones, shelf_pieces, score, untranslated_texts (the visible
    // texts shown untranslated).
    static const std::vector<std::string>& state_keys();

    // The phase of the run in progress as one of phases() (nullopt: no run).
    void set_phase_reader(TextReader reader) { _phase = std::move(reader); }
    // The screen shown as one of screens().
    void set_screen_reader(TextReader reader) { _screen = std::move(reader); }
    // One of state_keys() (nullopt: not known now).
    void set_state_reader(ValueReader reader) { _state = std::move(reader); }

    // The words and the readers registered so far, for the script runner.
    eng::UiScriptProbes probes() const;

private:
    TextReader _phase;
    TextReader _screen;
    ValueReader _state;
};

}  // namespace lm
