/*
 * Packs the game's fixed vocabularies of phases, screens and state keys, together with the readers
 * this object holds, into one eng::UiScriptProbes. Each list is built on its first request and
 * then shared by reference.
 */
#include "ui/game_script_probes.h"

namespace lm {

const std::vector<std::string>& GameScriptProbes::phases() {
    static const std::vector<std::string> words = {"buy", "scratch", "craft", "sell", "item_shop", "rent", "result"};
    return words;
}

const std::vector<std::string>& GameScriptProbes::screens() {
    static const std::vector<std::string> words = {"loading", "lobby", "intro", "run", "result"};
    return words;
}

const std::vector<std::string>& GameScriptProbes::state_keys() {
    static const std::vector<std::string> words = {"day",          "max_days",     "cash",  "rent_due",
                                                   "owned_stones", "shelf_pieces", "score", "untranslated_texts"};
    return words;
}

eng::UiScriptProbes GameScriptProbes::probes() const {
    eng::UiScriptProbes p;
    p.phases = phases();
    p.screens = screens();
    p.state_keys = state_keys();
    p.phase = _phase;
    p.screen = _screen;
    // Only the keys of the format reach the game's reader.
    if (_state) {
        // The reader is captured by copy, so the probe does not depend on this object's lifetime.
        // A key outside state_keys() gives nullopt without calling it.
        p.state = [reader = _state](const std::string& key) -> std::optional<int64_t> {
            for (const std::string& k : state_keys()) {
                if (k == key) return reader(key);
            }
            return std::nullopt;
        };
    }
    return p;
}

}  // namespace lm
