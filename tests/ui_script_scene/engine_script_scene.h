// A small scene of engine controls for the UI script driver's own tests: buttons, a slider, a scroll
// area, a scrub pad, a text field, a spin box, a tooltip, a label that appears after a second, and a
// control off screen. Its probes report what the controls did as state keys; it registers no phase or
// screen reader, so those steps fail as they do in a game that registers none.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_script_probes.h"

namespace eng {
class Button;
class HSlider;
class LineEdit;
class Node;
class ScrollContainer;
class SceneTree;
class SpinBox;
}  // namespace eng

namespace script_scene {

class EngineScriptScene {
public:
    // Cells of the scrub pad, counted when the left button is held over them.
    static constexpr int PAD_COLUMNS = 8;
    static constexpr int PAD_ROWS = 8;

    // Builds the scene under the tree's root (at the 1280x720 design size).
    explicit EngineScriptScene(eng::SceneTree& tree);
    // Frees the scene's nodes when the tree still holds them.
    ~EngineScriptScene();
    EngineScriptScene(const EngineScriptScene&) = delete;
    EngineScriptScene& operator=(const EngineScriptScene&) = delete;

    // State keys: presses, capture_presses, slider, scroll, scrubbed_cells, name_length, seed_box, keys,
    // ready; reading overflow_on_exit (always 0) plants a signed overflow in the scene's destructor, which
    // the sanitizer build reports.
    static const std::vector<std::string>& state_keys();
    // The words its scripts may use (two made-up phases and screens, which no reader reports).
    static eng::UiScriptProbes words();
    std::optional<int64_t> state(const std::string& key) const;
    // The words and the state reader.
    eng::UiScriptProbes probes() const;

    eng::Button* count_button() const { return _count_button; }
    eng::Button* capture_button() const { return _capture_button; }
    eng::HSlider* slider() const { return _slider; }
    eng::ScrollContainer* scroll() const { return _scroll; }

private:
    void _touch_pad(float x, float y);

    eng::WeakRef<eng::Control> _root;
    eng::Button* _count_button = nullptr;
    eng::Button* _capture_button = nullptr;
    eng::HSlider* _slider = nullptr;
    eng::ScrollContainer* _scroll = nullptr;
    eng::Control* _pad = nullptr;
    eng::LineEdit* _name = nullptr;
    eng::SpinBox* _seed = nullptr;
    eng::Control* _ready = nullptr;
    int64_t _presses = 0;
    int64_t _capture_presses = 0;
    int64_t _keys = 0;
    std::set<int> _cells;
    mutable bool _overflow_on_exit = false;
};

}  // namespace script_scene
