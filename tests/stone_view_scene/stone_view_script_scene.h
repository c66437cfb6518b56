// A test scene for the stone view under the UI script driver. It starts with a generated stone scratched
// half open, bound through a stone operation controller in craft mode with two moulds (the first selected,
// showing its handles) and a value matrix over the view that a toggle switches. A button rebuilds the view
// on a fresh closed stone in scratch mode, as a screen would. Markers that follow the drawn stone (its
// centre, points on its rim and half way out, the selected mould and its handles) give scripts places to
// press and drag; its probes report the view's state. Built only for the tests; the game ships no test
// scene.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_script_probes.h"

namespace eng {
class Button;
class CheckButton;
class SceneTree;
}  // namespace eng

namespace lm {
class StoneOperationController;
class StoneView;
class ValueMatrixOverlay;
}  // namespace lm

namespace stone_view_scene {

class StoneViewScriptScene {
public:
    static constexpr const char* MATRIX_TOGGLE_TEXT = "Value matrix";
    static constexpr const char* FRESH_STONE_TEXT = "Scratch a fresh stone";
    // Rim markers "StoneRim1".."StoneRim32" and "StoneHalf1".."StoneHalf32", counter-clockwise on screen
    // from straight right in this many steps; "StoneCentre"; "SelectedMould", "RotateHandle",
    // "DeleteHandle", "ScaleHandle".
    static constexpr int RIM_MARKERS = 32;

    // Builds the scene under the tree's root for a stone of the given seed.
    StoneViewScriptScene(eng::SceneTree& tree, int64_t seed);
    ~StoneViewScriptScene();
    StoneViewScriptScene(const StoneViewScriptScene&) = delete;
    StoneViewScriptScene& operator=(const StoneViewScriptScene&) = delete;

    // The left part of a generated stone scratched open with brush stamps, as a player would.
    static std::shared_ptr<lm::StoneData> half_open_stone(int64_t seed);

    // State keys: moulds, valid_moulds, selected_mould, value_matrix (0 or 1), opened_percent, zoom_percent,
    // craft_mode (0 or 1), brush_permille, scratch_reports and strokes_ended (what the controller passed on),
    // live_effects (dust bursts, chunks and texts alive), mould_scale_percent and mould_rotation_degrees of
    // the selected mould.
    static const std::vector<std::string>& state_keys();
    static eng::UiScriptProbes words();
    std::optional<int64_t> state(const std::string& key) const;
    eng::UiScriptProbes probes() const;

    lm::StoneView* view() const;
    const std::shared_ptr<lm::StoneData>& stone() const { return _stone; }

private:
    void _build_view();
    void _scratch_fresh_stone();
    void _place_markers();

    eng::WeakRef<eng::Control> _root;
    eng::Control* _area = nullptr;
    eng::Control* _markers = nullptr;
    eng::WeakRef<lm::StoneView> _view;
    lm::ValueMatrixOverlay* _matrix = nullptr;
    eng::CheckButton* _toggle = nullptr;
    eng::Button* _fresh = nullptr;
    std::shared_ptr<lm::StoneOperationController> _controller;
    std::shared_ptr<lm::StoneData> _stone;
    int64_t _seed = 0;
    int64_t _scratch_reports = 0;
    int64_t _strokes_ended = 0;
};

}  // namespace stone_view_scene
