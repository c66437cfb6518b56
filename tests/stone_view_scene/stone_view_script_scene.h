// A test scene for the stone view under the UI script driver: a generated stone scratched half open and
// bound to a view in craft mode, with two moulds (the first selected, showing its handles) and a value
// matrix over the view that a toggle on the scene switches. Its probes report the view's state. Built only
// for the tests; the game ships no test scene.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_script_probes.h"

namespace eng {
class CheckButton;
class SceneTree;
}  // namespace eng

namespace lm {
class StoneView;
class ValueMatrixOverlay;
}  // namespace lm

namespace stone_view_scene {

class StoneViewScriptScene {
public:
    static constexpr const char* MATRIX_TOGGLE_TEXT = "Value matrix";

    // Builds the scene under the tree's root for a stone of the given seed.
    StoneViewScriptScene(eng::SceneTree& tree, int64_t seed);
    ~StoneViewScriptScene();
    StoneViewScriptScene(const StoneViewScriptScene&) = delete;
    StoneViewScriptScene& operator=(const StoneViewScriptScene&) = delete;

    // The left part of a generated stone scratched open with brush stamps, as a player would.
    static std::shared_ptr<lm::StoneData> half_open_stone(int64_t seed);

    // State keys: moulds, valid_moulds, selected_mould, value_matrix (0 or 1), opened_percent, zoom_percent.
    static const std::vector<std::string>& state_keys();
    static eng::UiScriptProbes words();
    std::optional<int64_t> state(const std::string& key) const;
    eng::UiScriptProbes probes() const;

    lm::StoneView* view() const { return _view; }
    const std::shared_ptr<lm::StoneData>& stone() const { return _stone; }

private:
    eng::WeakRef<eng::Control> _root;
    lm::StoneView* _view = nullptr;
    lm::ValueMatrixOverlay* _matrix = nullptr;
    eng::CheckButton* _toggle = nullptr;
    std::shared_ptr<lm::StoneData> _stone;
};

}  // namespace stone_view_scene
