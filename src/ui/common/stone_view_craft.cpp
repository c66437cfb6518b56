// StoneView: craft mode. A press tries the selected mould's handles first (delete acts at once, scale and
// rotate start a drag), then the moulds from the latest placed (exact outline, then grown bounds), and
// otherwise clears the selection and pans. Drags re-test the fit at most every 16 ms and evaluate fully at
// release; every change leaves through craft_shape_changed, craft_shape_deleted and
// craft_shape_drag_finished. Also the single-shape interface.
#include <cmath>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/weak_ref.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "ui/common/stone_view.h"

namespace lm {

using eng::Vec2f;

namespace {


// Into [-π, π).
double wrap_angle(double radians) {
    // For 3.5 rad, the shifted 6.6416 wraps to 0.3584, which gives -2.7832.
    double r = eng::posfmod(radians + eng::PI, eng::TAU);
    // A tiny negative remainder can round up to a full turn when the modulo makes it positive;
    // without this the result would be π, outside the range.
    if (r >= eng::TAU) r = 0.0;
    return r - eng::PI;
}

Vec2f clamp01(Vec2f p) {
    return Vec2f(static_cast<float>(eng::clampf(p.x, 0.0, 1.0)), static_cast<float>(eng::clampf(p.y, 0.0, 1.0)));
}

// Called after the signals have gone out, so the time measured includes what their listeners did.
void report_slow_press(int64_t started_usec, const std::string& what) {
    const int64_t elapsed = eng::Clock::ticks_usec() - started_usec;
    if (elapsed <= StoneView::CRAFT_PERF_THRESHOLD_USEC) return;
    eng::Log::print(eng::Log::format("[CraftPerf] pointer_down_craft(%s) elapsed=%lldus", what.c_str(),
                                     static_cast<long long>(elapsed)));
}

}  // namespace

// ------------------------------------------------------------------------------------------------ Hit tests

CraftShapeData* StoneView::hit_shape(Vec2f local_position) const {
    if (!craft_shapes) return nullptr;
    const Vec2f uv = local_to_uv(local_position);
    if (uv.x < 0.0f || uv.y < 0.0f) return nullptr;
    const double w2uv = CraftBlueprintLibrary::world_to_uv();
    const float grow = static_cast<float>(CRAFT_HIT_BOUNDS_GROW_UV);
    // Two full passes, so an exact hit on an older mould wins over a near miss on a later one.
    // Within a pass the list is walked from its end, which lets the latest of several overlapping
    // moulds win.
    for (bool exact : {true, false}) {
        for (auto it = craft_shapes->rbegin(); it != craft_shapes->rend(); ++it) {
            CraftShapeData* shape = it->get();
            if (!shape) continue;
            const CraftBlueprintLibrary::BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id);
            if (!blueprint) continue;
            const eng::Rect2f bounds =
                blueprint->transformed_bounds(shape->position_uv, shape->scale, shape->rotation, w2uv).grow(grow);
            if (!bounds.has_point(uv)) continue;
            // The grown bounds act as a quick filter in the exact pass and are the whole test in
            // the second one.
            if (!exact || blueprint->contains_uv(uv, shape->position_uv, shape->scale, shape->rotation, w2uv)) return shape;
        }
    }
    return nullptr;
}

int StoneView::hit_shape_handle(Vec2f local_position, const CraftShapeData& shape) const {
    const std::map<int, Vec2f> handles = shape_handle_positions(shape);
    // The order decides where handle circles overlap: the first one in reach is taken, not the
    // nearest, so delete wins over scale and scale over rotate.
    for (int handle : {CRAFT_HANDLE_DELETE, CRAFT_HANDLE_SCALE, CRAFT_HANDLE_ROTATE}) {
        const auto it = handles.find(handle);
        if (it != handles.end() && it->second.distance_to(local_position) <= CRAFT_HANDLE_HIT_RADIUS_PX) return handle;
    }
    return CRAFT_HANDLE_NONE;
}

// ------------------------------------------------------------------------------------------------ Press

bool StoneView::_pointer_down_craft(Vec2f local_position) {
    const int64_t started = eng::Clock::ticks_usec();
    // Listeners may destroy this view while a signal is being emitted. The weak reference is
    // checked after each emit here, and a false return tells the caller to leave the view's
    // members alone.
    eng::WeakRef<StoneView> self(this);
    if (const CraftShapeData* selected = selected_shape()) {
        const int handle = hit_shape_handle(local_position, *selected);
        if (handle != CRAFT_HANDLE_NONE) {
            const bool alive = _start_handle_drag(handle, *selected, local_position);
            report_slow_press(started, "handle=" + std::to_string(handle));
            return alive;
        }
    }
    CraftShapeData* hit = hit_shape(local_position);
    if (!hit) {
        selected_shape_id = -1;
        craft_shape_changed.emit(-1, shape_position, shape_scale, shape_rotation, false);
        // The liveness check has to stand first, since starting the pan on a destroyed view would
        // touch freed memory.
        if (!self || !_start_pan_drag(local_position)) return false;
        request_redraw();
        report_slow_press(started, "miss");
        return true;
    }
    selected_shape_id = hit->instance_id;
    _is_dragging_shape = true;
    _craft_drag_mode = CRAFT_DRAG_MOVE;
    // Keeps the grabbed point under the pointer. A mould at 0.50 pressed at 0.53 stores -0.03, so
    // moving the pointer to 0.60 puts its centre at 0.57 instead of making it jump.
    _move_offset_uv = hit->position_uv - local_to_uv_clamped(local_position);
    craft_shape_changed.emit(hit->instance_id, hit->position_uv, hit->scale, hit->rotation, hit->is_valid);
    if (!self) return false;
    request_redraw();
    report_slow_press(started, "begin_drag");
    return true;
}

bool StoneView::_start_handle_drag(int handle, const CraftShapeData& shape, Vec2f local_position) {
    const Vec2f center = uv_to_local(shape.position_uv);
    if (handle == CRAFT_HANDLE_DELETE) {
        // Copied first because the removal may end the life of the mould that shape refers to, and
        // the id is still needed for the deleted signal.
        const int64_t id = shape.instance_id;
        if (!stone || !stone->remove_craft_shape(id, false)) return true;
        craft_shapes = shapes_of(stone);
        // Selection passes to the last mould left in the list, or to -1 when there is none.
        // Listeners hear of the new selection before they hear of the deletion.
        selected_shape_id = craft_shapes->empty() || !craft_shapes->back() ? -1 : craft_shapes->back()->instance_id;
        eng::WeakRef<StoneView> self(this);
        if (!_emit_selection_changed()) return false;
        craft_shape_deleted.emit(id);
        if (!self) return false;
        request_redraw();
        return true;
    }
    if (handle == CRAFT_HANDLE_SCALE) {
        _is_dragging_shape = true;
        _craft_drag_mode = CRAFT_DRAG_SCALE;
        // At least 1 px, because each scale step divides by this distance and a press on the
        // mould's centre would otherwise give zero.
        _scale_initial_distance = std::max(1.0, static_cast<double>(center.distance_to(local_position)));
        _scale_initial_value = shape.scale;
    } else if (handle == CRAFT_HANDLE_ROTATE) {
        _is_dragging_shape = true;
        _craft_drag_mode = CRAFT_DRAG_ROTATE;
        _rotate_last_angle = std::atan2(local_position.y - center.y, local_position.x - center.x);
    }
    return true;
}

// ------------------------------------------------------------------------------------------------ Drags

bool StoneView::_update_craft_drag(Vec2f local_position) {
    const CraftShapeData* shape = selected_shape();
    if (!shape) return true;
    const bool evaluate = _should_evaluate_craft_drag();
    Vec2f position = shape->position_uv;
    double scale = shape->scale;
    double rotation = shape->rotation;
    const Vec2f center = uv_to_local(shape->position_uv);
    switch (_craft_drag_mode) {
        case CRAFT_DRAG_MOVE: position = clamp01(local_to_uv_clamped(local_position) + _move_offset_uv); break;
        case CRAFT_DRAG_SCALE: {
            const double d = std::max(1.0, static_cast<double>(center.distance_to(local_position)));
            // Measured from the press, not from the previous step, so clamping or skipped
            // evaluations add no drift. Pressed at 40 px with scale 0.3, a pointer at 60 px asks
            // for 0.45 before the blueprint's limits.
            scale = _scale_initial_value * d / _scale_initial_distance;
            if (const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id)) scale = blueprint->clamped_scale(scale);
            break;
        }
        case CRAFT_DRAG_ROTATE: {
            const double a = std::atan2(local_position.y - center.y, local_position.x - center.x);
            // Rotation adds up step by step, and wrapping the difference keeps it small where
            // atan2 jumps. Going from 3.1 to -3.1 gives -6.2, which wraps to about +0.083 instead
            // of nearly a full turn back.
            const double delta = wrap_angle(a - _rotate_last_angle);
            _rotate_last_angle = a;
            rotation = wrap_angle(shape->rotation + delta);
            break;
        }
        default: return true;
    }
    if (!_update_selected_shape(position, scale, rotation, evaluate, false, true)) return false;
    request_redraw();
    return true;
}

bool StoneView::_should_evaluate_craft_drag() {
    const int64_t now = eng::Clock::ticks_msec();
    if (now - _last_craft_eval_msec < CRAFT_DRAG_EVAL_INTERVAL_MSEC) return false;
    // Only a granted evaluation moves the time stamp, so a stream of quick pointer moves cannot
    // keep putting the next one off.
    _last_craft_eval_msec = now;
    return true;
}

bool StoneView::_finalize_craft_drag_evaluation() {
    const CraftShapeData* shape = selected_shape();
    _last_craft_eval_msec = eng::Clock::ticks_msec();
    if (!shape) return true;
    // Steps that were not evaluated have already written their values to the mould, so passing its
    // own values back is enough to have the final placement fully evaluated.
    return _update_selected_shape(shape->position_uv, shape->scale, shape->rotation, true, true, false);
}

bool StoneView::_update_selected_shape(Vec2f position, double scale, double rotation, bool evaluate, bool refresh_all,
                                       bool fit_only) {
    CraftShapeData* shape = selected_shape();
    if (!shape || !stone) return true;
    // Between evaluations the mould follows the pointer without asking the stone: the limits are
    // applied here, no signal is sent, and is_valid keeps its earlier answer.
    if (!evaluate) {
        const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id);
        if (!blueprint) return true;
        shape->position_uv = clamp01(position);
        shape->scale = blueprint->clamped_scale(scale);
        shape->rotation = rotation;
        if (fit_only) shape->value_pending = true;
        return true;
    }
    const CraftShapeData* answered = stone->update_craft_shape(shape->instance_id, position, scale, rotation, refresh_all, fit_only);
    // No answer means no signal, but the view still exists, hence true. Otherwise the signal
    // carries the values the stone answered with, which need not be the ones requested.
    if (!answered) return true;
    eng::WeakRef<StoneView> self(this);
    craft_shape_changed.emit(answered->instance_id, answered->position_uv, answered->scale, answered->rotation, answered->is_valid);
    return self.is_alive();
}

// Clears only the drag state; the selection stays, and no evaluation happens here.
void StoneView::_end_craft_drag() {
    _is_dragging_shape = false;
    _craft_drag_mode = CRAFT_DRAG_NONE;
}

bool StoneView::_emit_selection_changed() {
    eng::WeakRef<StoneView> self(this);
    if (const CraftShapeData* shape = selected_shape()) {
        craft_shape_changed.emit(shape->instance_id, shape->position_uv, shape->scale, shape->rotation, shape->is_valid);
    } else {
        craft_shape_changed.emit(-1, shape_position, shape_scale, shape_rotation, false);
    }
    return self.is_alive();
}

// ------------------------------------------------------------------------------------------------ Single shape

bool StoneView::_emit_shape_changed() {
    // Id -1 is also sent when a selection is cleared, but there the validity is simply false. Here
    // the stone judges position and scale, without rotation, and a missing stone gives false.
    const bool valid = stone && stone->shape_is_valid(shape_position, shape_scale);
    eng::WeakRef<StoneView> self(this);
    craft_shape_changed.emit(-1, shape_position, shape_scale, shape_rotation, valid);
    return self.is_alive();
}

void StoneView::set_shape_scale(double new_scale) {
    if (!std::isfinite(new_scale)) return;
    if (const CraftShapeData* shape = selected_shape()) {
        if (!_update_selected_shape(shape->position_uv, new_scale, shape->rotation)) return;
        request_redraw();
        return;
    }
    // The selected mould took the path above; this range holds for the single shape only, so 0.7
    // becomes 0.55.
    shape_scale = eng::clampf(new_scale, 0.18, 0.55);
    if (!_emit_shape_changed()) return;
    request_redraw();
}

void StoneView::rotate_shape(double delta_degrees) {
    if (!std::isfinite(delta_degrees)) return;
    if (const CraftShapeData* shape = selected_shape()) {
        // Moulds store radians while the single shape stores degrees in 0 to 360. A delta of 20
        // adds about 0.349 here, whereas below it takes 350 to 10.
        const double rotation = wrap_angle(shape->rotation + delta_degrees * eng::PI / 180.0);
        if (!_update_selected_shape(shape->position_uv, shape->scale, rotation)) return;
        request_redraw();
        return;
    }
    shape_rotation = eng::posfmod(shape_rotation + delta_degrees, 360.0);
    if (!_emit_shape_changed()) return;
    request_redraw();
}

void StoneView::move_shape(Vec2f local_position) {
    // The point becomes the shape's centre directly, with no grab offset as in a drag.
    const Vec2f uv = local_to_uv_clamped(local_position);
    if (const CraftShapeData* shape = selected_shape()) {
        if (!_update_selected_shape(uv, shape->scale, shape->rotation)) return;
        request_redraw();
        return;
    }
    shape_position = uv;
    _emit_shape_changed();
}

}  // namespace lm
