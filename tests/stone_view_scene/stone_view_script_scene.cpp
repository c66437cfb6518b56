#include "tests/stone_view_scene/stone_view_script_scene.h"

#include <cmath>

#include "engine/ui/box_container.h"
#include "engine/ui/check_button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scene_tree.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/stone_view.h"
#include "ui/common/value_matrix_overlay.h"
#include "ui/visual/paper_style.h"

namespace stone_view_scene {

using eng::Vec2f;
using lm::PaperStyle;
using lm::StoneView;

namespace {

constexpr float SCENE_MARGIN = 16.0f;

// Places the ring at the first spot of a scan where it fits beside the plate.
lm::CraftShapeData* place_ring(lm::StoneData& stone) {
    lm::CraftShapeData* ring = stone.add_craft_shape(0, Vec2f(0.25f, 0.5f));
    if (!ring) return nullptr;
    const int64_t id = ring->instance_id;
    for (int i = 0; i <= 15; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const Vec2f spot(0.2f + 0.04f * static_cast<float>(i), 0.3f + 0.04f * static_cast<float>(j));
            ring = stone.update_craft_shape(id, spot, 0.8, 0.0, false, true);
            if (ring && ring->is_valid) {
                stone.refresh_craft_shape_evaluations();
                return stone.find_craft_shape(id);
            }
        }
    }
    stone.refresh_craft_shape_evaluations();
    return stone.find_craft_shape(id);
}

}  // namespace

std::shared_ptr<lm::StoneData> StoneViewScriptScene::half_open_stone(int64_t seed) {
    auto stone = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed));
    for (float v = 0.12f; v < 0.9f; v += 0.03f) {
        // A ragged front a little beyond the middle.
        const float reach = 0.5f + 0.05f * std::sin(v * 17.0f);
        for (float u = 0.1f; u < reach; u += 0.03f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.045, 16);
    }
    return stone;
}

StoneViewScriptScene::StoneViewScriptScene(eng::SceneTree& tree, int64_t seed) {
    auto* root = tree.root()->make_child<eng::ColorRect>("StoneViewScriptScene");
    _root = eng::WeakRef<eng::Control>(root);
    root->set_color(PaperStyle::MAT_GREEN);
    root->set_theme(PaperStyle::create_default_theme());
    root->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto* margin = root->make_child<eng::MarginContainer>();
    margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    margin->set_margins(SCENE_MARGIN, SCENE_MARGIN, SCENE_MARGIN, SCENE_MARGIN);
    auto* column = margin->make_child<eng::VBoxContainer>();
    column->set_separation(8);
    _toggle = column->make_child<eng::CheckButton>("ValueMatrixToggle", MATRIX_TOGGLE_TEXT);
    _toggle->set_toggle_mode(true);
    _toggle->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    // The view and the matrix share one area, the matrix in front.
    auto* area = column->make_child<eng::MarginContainer>("StoneArea");
    area->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _view = area->make_child<StoneView>();
    _matrix = area->make_child<lm::ValueMatrixOverlay>();
    _matrix->hide();

    _stone = half_open_stone(seed);
    lm::CraftShapeData* plate = _stone->add_craft_shape(2);  // the first free spot
    place_ring(*_stone);
    _view->set_stone(_stone);
    _view->set_craft_mode(true);
    _view->set_craft_shapes(StoneView::shapes_of(_stone), plate ? plate->instance_id : -1);
    _view->offset_default_view_pan(Vec2f());  // centred, as the main screen does
    _matrix->bind(_view, _stone);
    _toggle->toggled.connect(*_toggle, [this](bool on) { _matrix->set_visible(on); });
}

StoneViewScriptScene::~StoneViewScriptScene() {
    if (eng::Control* root = _root.get()) root->queue_free();
}

const std::vector<std::string>& StoneViewScriptScene::state_keys() {
    static const std::vector<std::string> keys = {"moulds", "valid_moulds", "selected_mould", "value_matrix",
                                                  "opened_percent", "zoom_percent"};
    return keys;
}

std::optional<int64_t> StoneViewScriptScene::state(const std::string& key) const {
    if (!_root.get()) return std::nullopt;
    if (key == "moulds") return static_cast<int64_t>(_stone->craft_shapes.size());
    if (key == "valid_moulds") {
        int64_t valid = 0;
        for (const auto& shape : _stone->craft_shapes) valid += shape && shape->is_valid ? 1 : 0;
        return valid;
    }
    if (key == "selected_mould") return _view->selected_shape_id;
    if (key == "value_matrix") return _matrix->is_visible_in_tree() ? 1 : 0;
    if (key == "opened_percent") return static_cast<int64_t>(std::floor(_stone->opened_ratio * 100.0));
    if (key == "zoom_percent") return static_cast<int64_t>(std::lround(_view->view_zoom() * 100.0));
    return std::nullopt;
}

eng::UiScriptProbes StoneViewScriptScene::words() {
    eng::UiScriptProbes p;
    p.state_keys = state_keys();
    return p;
}

eng::UiScriptProbes StoneViewScriptScene::probes() const {
    eng::UiScriptProbes p = words();
    p.state = [this](const std::string& key) { return state(key); };
    return p;
}

}  // namespace stone_view_scene
