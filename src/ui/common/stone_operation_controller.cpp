/*
 * Keeps one stone, mode, brush radius and selection, writes them into whichever view is bound, and
 * copies the view's own changes back before passing its signals on. A bind first saves the
 * outgoing camera and moves the connections, then _apply_view_state pushes the state into the new
 * view. Operations on moulds change the stone first, then the selection, then the view, and emit
 * last, so listeners meet a settled state. _applying_view_state is raised during a push to hold
 * back the brush signal. The view is held weakly, so it is tested for null before each use.
 */
#include "ui/common/stone_operation_controller.h"

#include <cmath>
#include <utility>

#include "engine/core/numbers.h"
#include "ui/common/stone_view.h"

namespace lm {

using eng::Vec2f;

StoneOperationController::~StoneOperationController() {
    if (StoneView* v = _view.get()) _disconnect(*v);
}

// ------------------------------------------------------------------------------------------------ Views

void StoneOperationController::bind_scratch_view(StoneView* view, std::shared_ptr<StoneData> new_stone) {
    _replace_view(view);
    _remember_camera();  // the view's camera belongs to the stone it shows, before the stone changes
    stone = std::move(new_stone);
    craft_mode = false;
    _check_selection();
    _apply_view_state();
}

void StoneOperationController::bind_craft_view(StoneView* view, std::shared_ptr<StoneData> new_stone, int64_t selection_id) {
    _replace_view(view);
    // _replace_view returns early when the same view is bound again, so the camera is saved here
    // as well, while stone still names the outgoing stone.
    _remember_camera();
    stone = std::move(new_stone);
    craft_mode = true;
    // The requested id is stored first so that _check_selection can test it against the new stone
    // and replace it if no such mould exists.
    selected_shape_id = selection_id;
    _check_selection();
    _apply_view_state();
}

void StoneOperationController::bind_view(StoneView* view) {
    _replace_view(view);
    _apply_view_state();
}

void StoneOperationController::unbind_view() {
    if (StoneView* v = _view.get()) _disconnect(*v);
    _view.reset();
    // The ids belong to the view just let go and would mean nothing on another one.
    _connections = Connections();
}

void StoneOperationController::_replace_view(StoneView* view) {
    // Binding the same view again keeps its connections. A null view passes this test and leaves
    // the controller with no view.
    if (view && _view.get() == view) return;
    // This has to come before _view is replaced, because _remember_camera reads the view through
    // it.
    _remember_camera();
    if (StoneView* old = _view.get()) _disconnect(*old);
    _connections = Connections();
    _view = eng::WeakRef<StoneView>(view);
    if (view) _connect(*view);
}

void StoneOperationController::_disconnect(StoneView& view) {
    view.scratched.disconnect(_connections.scratched);
    view.scratch_ended.disconnect(_connections.scratch_ended);
    view.brush_radius_changed.disconnect(_connections.brush_radius_changed);
    view.craft_shape_changed.disconnect(_connections.craft_shape_changed);
    view.craft_shape_drag_finished.disconnect(_connections.craft_shape_drag_finished);
    view.craft_shape_deleted.disconnect(_connections.craft_shape_deleted);
}

void StoneOperationController::_connect(StoneView& view) {
    // Bound to this controller's life, so a view that outlives it calls nothing.
    Connections& c = _connections;
    // Connects only what is not yet connected, so a repeated call cannot make a signal arrive
    // twice. The handlers update the controller's state before emitting, so a listener reading it
    // back sees the new values.
    if (!view.scratched.is_connected(c.scratched)) {
        c.scratched = view.scratched.connect(*this, [this](std::shared_ptr<StoneData> s) {
            stone = s;
            scratched.emit(s);
        });
    }
    if (!view.scratch_ended.is_connected(c.scratch_ended)) {
        c.scratch_ended = view.scratch_ended.connect(*this, [this](std::shared_ptr<StoneData> s) {
            stone = s;
            scratch_ended.emit(s);
        });
    }
    if (!view.brush_radius_changed.is_connected(c.brush_radius_changed)) {
        c.brush_radius_changed = view.brush_radius_changed.connect(*this, [this](double r) {
            // The radius is stored even during a push, so the controller follows what the view
            // reports; only the announcement is held back.
            brush_radius = r;
            if (!_applying_view_state) brush_radius_changed.emit(r);
        });
    }
    if (!view.craft_shape_changed.is_connected(c.craft_shape_changed)) {
        c.craft_shape_changed =
            view.craft_shape_changed.connect(*this, [this](int64_t id, Vec2f position, double scale, double rotation, bool valid) {
                selected_shape_id = id;
                // A negative id means nothing is selected and is kept as it is. Any other id is
                // checked against the stone, so the id emitted may be that of the last mould
                // instead of the one received.
                if (id >= 0) _check_selection();
                craft_shape_changed.emit(selected_shape_id, position, scale, rotation, valid);
            });
    }
    if (!view.craft_shape_drag_finished.is_connected(c.craft_shape_drag_finished)) {
        c.craft_shape_drag_finished = view.craft_shape_drag_finished.connect(*this, [this]() { craft_shape_drag_finished.emit(); });
    }
    if (!view.craft_shape_deleted.is_connected(c.craft_shape_deleted)) {
        c.craft_shape_deleted = view.craft_shape_deleted.connect(*this, [this](int64_t id) {
            // The selection is repaired before listeners hear of the deletion; the id passed on is
            // still that of the deleted mould.
            _check_selection();
            craft_shape_deleted.emit(id);
        });
    }
}

void StoneOperationController::_remember_camera() {
    StoneView* v = _view.get();
    // The camera is saved only while the view shows this very stone object; otherwise one stone's
    // camera would be filed under another.
    if (!v || !stone || v->stone != stone) return;
    _view_camera_states[stone->identity()] = v->view_camera_state();
}

ViewCameraState StoneOperationController::remembered_camera(const StoneData& for_stone) const {
    const auto it = _view_camera_states.find(for_stone.identity());
    return it == _view_camera_states.end() ? ViewCameraState() : it->second;
}

void StoneOperationController::_apply_view_state() {
    StoneView* v = _view.get();
    if (!v) return;
    // If the view already shows this stone, its present camera is recorded before set_stone and
    // given back afterwards. A view showing something else records nothing and receives the camera
    // stored earlier.
    _remember_camera();
    const ViewCameraState camera = stone ? remembered_camera(*stone) : ViewCameraState();
    // Nothing the view does here reaches a screen: its brush echo is swallowed and the rest emits nothing.
    const bool was_applying = _applying_view_state;
    _applying_view_state = true;
    v->set_stone(stone);
    v->set_brush_radius(brush_radius);
    v->set_craft_mode(craft_mode);
    // An empty state means no camera is known for this stone, and the view keeps its own.
    if (!camera.empty()) v->apply_view_camera_state(camera);
    _push_shapes();
    _applying_view_state = was_applying;
}

void StoneOperationController::_push_shapes() {
    StoneView* v = _view.get();
    if (!v) return;
    if (!stone) {
        v->set_craft_shapes(nullptr, -1);
        return;
    }
    v->set_craft_shapes(StoneView::shapes_of(stone), selected_shape_id);
    v->request_redraw();
}

void StoneOperationController::_check_selection() {
    if (!stone) {
        selected_shape_id = -1;
        return;
    }
    // A selection that still exists is kept; otherwise the last mould is taken, or -1 when there
    // is none. With moulds 3, 5 and 8, losing the selected 5 selects 8.
    if (selected_shape_id >= 0 && stone->find_craft_shape(selected_shape_id)) return;
    const auto& shapes = stone->craft_shapes;
    selected_shape_id = !shapes.empty() && shapes.back() ? shapes.back()->instance_id : -1;
}

// ------------------------------------------------------------------------------------------------ State

void StoneOperationController::set_stone(std::shared_ptr<StoneData> new_stone) {
    stone = std::move(new_stone);
    _check_selection();
    _apply_view_state();
}

void StoneOperationController::set_craft_mode(bool enabled) {
    craft_mode = enabled;
    _apply_view_state();
}

void StoneOperationController::set_selected_shape(int64_t instance_id) {
    selected_shape_id = instance_id;
    // _check_selection would turn -1 into the last mould, so it is skipped to let callers select
    // nothing.
    if (selected_shape_id >= 0) _check_selection();
    _push_shapes();
}

void StoneOperationController::set_brush_radius(double new_radius) {
    if (!std::isfinite(new_radius)) return;
    const double clamped = eng::clampf(new_radius, GameConfig::BRUSH_RADIUS_MIN, GameConfig::BRUSH_RADIUS_MAX);
    // The comparison follows the clamping, so pushing past the maximum while already there
    // announces nothing.
    if (eng::is_equal_approx(clamped, brush_radius)) return;
    brush_radius = clamped;
    if (StoneView* v = _view.get()) {
        const bool was_applying = _applying_view_state;
        _applying_view_state = true;
        v->set_brush_radius(clamped);
        _applying_view_state = was_applying;
    }
    brush_radius_changed.emit(clamped);
}

void StoneOperationController::set_brush_from_slider(double value) {
    set_brush_radius(GameConfig::brush_radius_from_slider(value));
}

double StoneOperationController::brush_slider_value() const { return GameConfig::slider_from_brush_radius(brush_radius); }

// ------------------------------------------------------------------------------------------------ Moulds

CraftShapeData* StoneOperationController::add_blueprint_shape(int64_t blueprint_id) {
    if (!stone) return nullptr;
    return _announce_new_shape(stone->add_craft_shape(blueprint_id));
}

CraftShapeData* StoneOperationController::add_blueprint_shape(int64_t blueprint_id, Vec2f position) {
    if (!stone) return nullptr;
    return _announce_new_shape(stone->add_craft_shape(blueprint_id, position));
}

CraftShapeData* StoneOperationController::add_blueprint_shape(int64_t blueprint_id, const CraftPlacement& placement) {
    if (!stone) return nullptr;
    return _announce_new_shape(stone->add_craft_shape(blueprint_id, placement));
}

CraftShapeData* StoneOperationController::_announce_new_shape(CraftShapeData* shape) {
    if (!shape) return nullptr;
    // A listener may replace the stone or remove the mould, so the stone is held by a shared
    // pointer and the mould by its id; shape is not used after the signal. The result is null if
    // the mould is gone by then.
    const std::shared_ptr<StoneData> on = stone;
    const int64_t id = shape->instance_id;
    selected_shape_id = id;
    _push_shapes();
    craft_shape_changed.emit(id, shape->position_uv, shape->scale, shape->rotation, shape->is_valid);
    // A listener may have changed the moulds; hand back what the stone holds now.
    return on->find_craft_shape(id);
}

void StoneOperationController::clear_craft_shapes() {
    if (!stone) return;
    stone->clear_craft_shapes();
    selected_shape_id = -1;
    _push_shapes();
    craft_shape_changed.emit(-1, Vec2f(0.0f, 0.0f), 1.0, 0.0, false);
}

bool StoneOperationController::delete_selected_shape() {
    if (!stone || selected_shape_id < 0) return false;
    // The id is copied because the selection has moved to another mould, or to -1, by the time the
    // signal is sent.
    const int64_t id = selected_shape_id;
    if (!stone->remove_craft_shape(id, false)) return false;
    selected_shape_id = -1;
    _check_selection();
    _push_shapes();
    craft_shape_deleted.emit(id);
    return true;
}

void StoneOperationController::force_open_stone() {
    if (!stone) return;
    // The stone is opened even when no view is bound; the rest only brings a bound view up to
    // date.
    stone->force_open();
    StoneView* v = _view.get();
    if (!v) return;
    v->sync_scratch_mask_from_logic();
    _apply_view_state();
}

void StoneOperationController::cancel_active_scratch(bool emit_end) {
    if (StoneView* v = _view.get()) v->cancel_active_scratch(emit_end);
}

void StoneOperationController::sync_craft_shapes() {
    // For moulds changed directly on the stone: the selection is repaired first, so the view is
    // not handed the id of a mould that is gone.
    _check_selection();
    _push_shapes();
}

CraftShapeData* StoneOperationController::selected_shape() const {
    return stone ? stone->find_craft_shape(selected_shape_id) : nullptr;
}

}  // namespace lm
