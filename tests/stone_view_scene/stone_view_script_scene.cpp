/*
 * Builds a small interactive scene around one stone view and turns its state into numbers and
 * screen positions that a UI script can use. The constructor prepares a scratched stone with
 * moulds, binds view, controller and matrix to it, and hooks marker placement to the scheduler's
 * process callback. The view is held weakly because the fresh stone button replaces it, while the
 * controller, matrix, markers and counters carry on. Whoever replaces the view or stone must bind
 * both the controller and the matrix again. Scripts read the result through the probes, which look
 * up the current view on each call.
 */
#include "tests/stone_view_scene/stone_view_script_scene.h"

#include <cmath>

#include "engine/core/scheduler.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/check_button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/scene_tree.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/common/value_matrix_overlay.h"
#include "ui/visual/paper_style.h"

namespace stone_view_scene {

using eng::Vec2f;
using lm::PaperStyle;
using lm::StoneView;

namespace {

constexpr float SCENE_MARGIN = 16.0f;
constexpr double PI = 3.141592653589793;
// Side of a marker; half of it is taken off when placing, so the marker's middle sits on the
// point.
constexpr float MARKER_SIZE = 2.0f;

// Places the ring at the first spot of a scan where it fits beside the plate.
lm::CraftShapeData* place_ring(lm::StoneData& stone) {
    lm::CraftShapeData* ring = stone.add_craft_shape(0, Vec2f(0.25f, 0.5f));
    if (!ring) return nullptr;
    // The shape is looked up again by id after each change, so no pointer is carried over from an
    // earlier update.
    const int64_t id = ring->instance_id;
    // Scans column by column, u from 0.2 to 0.8 and v from 0.3 to 0.7 in steps of 0.04: at most 16
    // x 11 = 176 tries, ending at the first valid one.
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
    // No spot fitted: the ring remains on the stone, so "moulds" still counts it while
    // "valid_moulds" does not.
    stone.refresh_craft_shape_evaluations();
    return stone.find_craft_shape(id);
}

eng::Control* marker(eng::Control* layer, const std::string& name) {
    auto* m = layer->make_child<eng::Control>(name);
    // Without this a marker would catch the very press that a script aims at the stone beneath it.
    m->set_mouse_filter(eng::MouseFilter::IGNORE);
    m->set_size(Vec2f(MARKER_SIZE, MARKER_SIZE));
    return m;
}

}  // namespace

std::shared_ptr<lm::StoneData> StoneViewScriptScene::half_open_stone(int64_t seed) {
    auto stone = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed));
    for (float v = 0.12f; v < 0.9f; v += 0.03f) {
        // A ragged front a little beyond the middle.
        const float reach = 0.5f + 0.05f * std::sin(v * 17.0f);
        // The front moves between 0.45 and 0.55 and depends on v alone, so the stamps are the same
        // for all seeds. In the first row, v = 0.12, it is about 0.545 and the last stamp lands at
        // u = 0.52.
        for (float u = 0.1f; u < reach; u += 0.03f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.045, 16);
    }
    return stone;
}

StoneViewScriptScene::StoneViewScriptScene(eng::SceneTree& tree, int64_t seed) : _seed(seed) {
    auto* root = tree.root()->make_child<eng::ColorRect>("StoneViewScriptScene");
    // Held weakly so that the destructor and state() can tell when the tree has already dropped
    // the root.
    _root = eng::WeakRef<eng::Control>(root);
    root->set_color(PaperStyle::MAT_GREEN);
    root->set_theme(PaperStyle::create_default_theme());
    root->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto* margin = root->make_child<eng::MarginContainer>();
    margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    margin->set_margins(SCENE_MARGIN, SCENE_MARGIN, SCENE_MARGIN, SCENE_MARGIN);
    auto* column = margin->make_child<eng::VBoxContainer>();
    column->set_separation(8);
    auto* bar = column->make_child<eng::HBoxContainer>();
    bar->set_separation(12);
    _toggle = bar->make_child<eng::CheckButton>("ValueMatrixToggle", MATRIX_TOGGLE_TEXT);
    _toggle->set_toggle_mode(true);
    _fresh = bar->make_child<eng::Button>("FreshStoneButton", FRESH_STONE_TEXT);
    // The view and the matrix share one area, the matrix in front.
    _area = column->make_child<eng::MarginContainer>("StoneArea");
    _area->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _matrix = _area->make_child<lm::ValueMatrixOverlay>();
    // Starts hidden to match the toggle, which starts off and changes visibility only when it is
    // switched.
    _matrix->hide();
    // Markers lie over everything and let the pointer through to the view.
    _markers = root->make_child<eng::Control>("ScriptMarkers");
    _markers->set_mouse_filter(eng::MouseFilter::IGNORE);
    _markers->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    marker(_markers, "StoneCentre");
    // Makes 32 pairs; with the centre and the four mould markers that is 69. Names must match
    // those in _place_markers(), which silently skips a name it can't find.
    for (int k = 1; k <= RIM_MARKERS; ++k) {
        marker(_markers, "StoneRim" + std::to_string(k));
        marker(_markers, "StoneHalf" + std::to_string(k));
    }
    for (const char* name : {"SelectedMould", "RotateHandle", "DeleteHandle", "ScaleHandle"}) marker(_markers, name);

    _controller = std::make_shared<lm::StoneOperationController>();
    // Both counters belong to the scene and are not reset for a fresh stone, so a script should
    // compare them before and after a stroke.
    _controller->scratched.connect(*root, [this](std::shared_ptr<lm::StoneData>) { ++_scratch_reports; });
    _controller->scratch_ended.connect(*root, [this](std::shared_ptr<lm::StoneData>) { ++_strokes_ended; });

    _stone = half_open_stone(seed);
    // The plate goes on first because the ring's scan looks for room beside it.
    lm::CraftShapeData* plate = _stone->add_craft_shape(2);  // the first free spot
    place_ring(*_stone);
    _build_view();
    // An id of -1 stands in when the plate could not be added.
    _controller->bind_craft_view(_view.get(), _stone, plate ? plate->instance_id : -1);
    _view.get()->offset_default_view_pan(Vec2f());  // centred, as the main screen does
    _matrix->bind(_view.get(), _stone);
    _toggle->toggled.connect(*_toggle, [this](bool on) { _matrix->set_visible(on); });
    _fresh->pressed.connect(*_fresh, [this] { _scratch_fresh_stone(); });
    // Placing the markers again on each process callback keeps them on the stone after a zoom,
    // pan, mould change or view rebuild.
    tree.scheduler().process_callbacks().connect(*root, [this](double) { _place_markers(); });
}

StoneViewScriptScene::~StoneViewScriptScene() {
    // The root may already be gone with the tree; otherwise it is queued for freeing, which takes
    // its children along.
    if (eng::Control* root = _root.get()) root->queue_free();
}

lm::StoneView* StoneViewScriptScene::view() const { return _view.get(); }

void StoneViewScriptScene::_build_view() {
    auto* view = _area->make_child<StoneView>();
    // Children draw in order, so index 0 keeps a rebuilt view behind the matrix that has been
    // there since the constructor.
    _area->move_child(view, 0);  // under the matrix
    _view = eng::WeakRef<StoneView>(view);
}

void StoneViewScriptScene::_scratch_fresh_stone() {
    // As a screen rebuild does: the old view goes at the end of the frame, a new one is bound now.
    if (StoneView* old = _view.get()) old->queue_free();
    // Overwrites _view, so the old view must have been queued for freeing before this call. Until
    // the frame ends both views are children of the area.
    _build_view();
    // The seed is the one from the constructor, so this is the starting stone again without its
    // scratches and added moulds.
    _stone = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(_seed));
    _controller->bind_scratch_view(_view.get(), _stone);
    _view.get()->offset_default_view_pan(Vec2f());
    // The matrix still refers to the old view and stone until this call; its visibility stays as
    // the toggle left it.
    _matrix->bind(_view.get(), _stone);
}

void StoneViewScriptScene::_place_markers() {
    StoneView* view = _view.get();
    // Without a live view the markers keep their last places.
    if (!view || !_markers) return;
    const eng::Transform2D to_global = view->get_global_transform();
    auto put = [&](const std::string& name, Vec2f local, bool shown = true) {
        auto* m = dynamic_cast<eng::Control*>(_markers->find_child(name));
        if (!m) return;
        m->set_visible(shown);
        // Turns a point in the view into a global one and centres the marker on it: a point at
        // (100, 50) puts the marker at (99, 49).
        m->set_position(to_global.xform(local) - Vec2f(MARKER_SIZE, MARKER_SIZE) * 0.5f);
    };
    put("StoneCentre", view->uv_to_local(Vec2f(0.5f, 0.5f)));
    for (int k = 1; k <= RIM_MARKERS; ++k) {
        // k = 1 points along +u and k = 9 is a quarter turn on: 2 * PI * 8 / 32 = PI / 2.
        const double a = 2.0 * PI * static_cast<double>(k - 1) / RIM_MARKERS;
        const Vec2f dir(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
        // A radius of 0.49 stays just inside the 0.5 edge of the UV square, so k = 1 lands at
        // (0.99, 0.5) and its inner partner at (0.73, 0.5).
        put("StoneRim" + std::to_string(k), view->uv_to_local(Vec2f(0.5f, 0.5f) + dir * 0.49f));
        put("StoneHalf" + std::to_string(k), view->uv_to_local(Vec2f(0.5f + dir.x * 0.23f, 0.5f + dir.y * 0.17f)));
    }
    // Outside craft mode the shape is null, which hides the mould marker and all three handle
    // markers.
    const lm::CraftShapeData* shape = view->craft_mode ? view->selected_shape() : nullptr;
    put("SelectedMould", shape ? view->uv_to_local(shape->position_uv) : Vec2f(), shape != nullptr);
    const std::map<int, Vec2f> handles = shape ? view->shape_handle_positions(*shape) : std::map<int, Vec2f>();
    const struct {
        const char* name;
        int handle;
    } named[] = {{"RotateHandle", StoneView::CRAFT_HANDLE_ROTATE},
                 {"DeleteHandle", StoneView::CRAFT_HANDLE_DELETE},
                 {"ScaleHandle", StoneView::CRAFT_HANDLE_SCALE}};
    for (const auto& n : named) {
        // A handle that the view doesn't report gets a hidden marker instead of one left at an old
        // place.
        const auto it = handles.find(n.handle);
        put(n.name, it == handles.end() ? Vec2f() : it->second, it != handles.end());
    }
}

const std::vector<std::string>& StoneViewScriptScene::state_keys() {
    // Each key here needs a branch in state(), or a script may ask for a key that has no answer.
    static const std::vector<std::string> keys = {
        "moulds",       "valid_moulds",  "selected_mould",  "value_matrix",  "opened_percent",      "zoom_percent",
        "craft_mode",   "brush_permille", "scratch_reports", "strokes_ended", "live_effects",        "mould_scale_percent",
        "mould_rotation_degrees"};
    return keys;
}

std::optional<int64_t> StoneViewScriptScene::state(const std::string& key) const {
    const StoneView* view = _view.get();
    // After the root or view is gone there is no answer for any key, rather than a misleading 0.
    if (!_root.get() || !view) return std::nullopt;
    const lm::CraftShapeData* selected = view->selected_shape();
    if (key == "moulds") return static_cast<int64_t>(_stone->craft_shapes.size());
    if (key == "valid_moulds") {
        int64_t valid = 0;
        // An empty entry counts as not valid, though "moulds" includes it.
        for (const auto& shape : _stone->craft_shapes) valid += shape && shape->is_valid ? 1 : 0;
        return valid;
    }
    if (key == "selected_mould") return view->selected_shape_id;
    // Asks for visibility in the tree, so a hidden parent gives 0 even with the toggle on.
    if (key == "value_matrix") return _matrix->is_visible_in_tree() ? 1 : 0;
    // Rounded down, so 99.9 percent opened reads 99 and 100 appears only for a fully opened stone.
    // The zoom below is rounded to the nearest percent.
    if (key == "opened_percent") return static_cast<int64_t>(std::floor(_stone->opened_ratio * 100.0));
    if (key == "zoom_percent") return static_cast<int64_t>(std::lround(view->view_zoom() * 100.0));
    if (key == "craft_mode") return view->craft_mode ? 1 : 0;
    if (key == "brush_permille") return static_cast<int64_t>(std::lround(view->brush_radius * 1000.0));
    if (key == "scratch_reports") return _scratch_reports;
    if (key == "strokes_ended") return _strokes_ended;
    if (key == "live_effects") {
        return static_cast<int64_t>(view->scratch_dust_bursts().size() + view->scratch_chunk_bursts().size() +
                                    view->scratch_float_texts().size());
    }
    // With no mould selected, this key and the rotation fall through to no value.
    if (key == "mould_scale_percent" && selected) return static_cast<int64_t>(std::lround(selected->scale * 100.0));
    // The stored rotation is in radians: PI / 2 reads as 90.
    if (key == "mould_rotation_degrees" && selected) return static_cast<int64_t>(std::lround(selected->rotation * 180.0 / PI));
    return std::nullopt;
}

// Gives the keys without a state reader, so the launcher can know the vocabulary before a scene
// exists.
eng::UiScriptProbes StoneViewScriptScene::words() {
    eng::UiScriptProbes p;
    p.state_keys = state_keys();
    return p;
}

eng::UiScriptProbes StoneViewScriptScene::probes() const {
    eng::UiScriptProbes p = words();
    // The reader captures this scene, so the returned probes must not be used after it is
    // destroyed.
    p.state = [this](const std::string& key) { return state(key); };
    return p;
}

}  // namespace stone_view_scene
