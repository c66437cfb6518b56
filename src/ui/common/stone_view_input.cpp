// StoneView: pointer input. Mouse and touch end in the same three pointer steps (down, move, up), which
// start and end scratch strokes, pan drags and mould drags; two fingers pinch. A stroke is cut into brush
// stamps along the pointer's path and, while the pointer rests, into jittered hold stamps; every stamp
// opens the stone, feeds the mask painter and the effects, and reports through `scratched` at most every
// 150 ms. Listeners may end the stroke, rebind or free the view inside any emission, so every step checks
// the view's life and its stroke after emitting.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/input_router.h"
#include "engine/ui/scene_tree.h"
#include "render/scratch_mask_painter.h"
#include "render/visual_hash.h"
#include "services/sfx_service.h"
#include "ui/common/stone_view.h"

namespace lm {

using eng::InputEvent;
using eng::InputEventType;
using eng::MouseButton;
using eng::Vec2f;

namespace {

// Keeps the spacing above zero for a tiny brush, since _stamp_path_to divides by it.
constexpr double LEAST_STAMP_SPACING_UV = 0.002;
// A step of about a third of the radius makes neighbouring stamps overlap widely, so the stroke
// has no gaps.
constexpr double STAMP_SPACING_RADIUS_FACTOR = 0.35;
constexpr int HOLD_STAMP_ATTEMPTS = 6;
// Marks the lack of a last point. The code tests for it with x < 0, which no point on the stone
// can have.
const Vec2f NO_POINT(-1.0f, -1.0f);

// NaN fails these comparisons and so counts as outside.
bool inside_unit_square(Vec2f uv) { return uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f; }

// Null when no sound service is registered, so callers test it and stay silent.
SfxService* sfx() { return eng::find_service<SfxService>(); }

}  // namespace

double StoneView::hash01(double value) { return VisualHash::fract_sin(value); }

// ------------------------------------------------------------------------------------------------ Routing

void StoneView::_gui_input(const InputEvent& event) {
    // Without a stone no event is accepted, so the view does not swallow input it has no use for.
    if (!stone) return;
    switch (event.type) {
        case InputEventType::MOUSE_BUTTON: {
            const MouseButton b = event.button_index;
            if (b == MouseButton::WHEEL_UP || b == MouseButton::WHEEL_DOWN) {
                // Releases, and the plain wheel in craft mode, are left to the containers around the view.
                if (!event.pressed || (craft_mode && !event.ctrl)) return;
                const bool up = b == MouseButton::WHEEL_UP;
                accept_event();
                if (event.ctrl) {
                    // The two factors are reciprocal, so one step in and one step out cancel each
                    // other unless the zoom hits a limit.
                    zoom_view_by(event.position, up ? VIEW_ZOOM_STEP : 1.0 / VIEW_ZOOM_STEP);
                } else {
                    set_brush_radius(brush_radius + (up ? GameConfig::BRUSH_WHEEL_STEP : -GameConfig::BRUSH_WHEEL_STEP));
                }
                return;
            }
            if (b == MouseButton::RIGHT || b == MouseButton::MIDDLE) {
                accept_event();
                if (event.pressed) {
                    _start_pan_drag(event.position);
                } else {
                    // The right and middle buttons only pan, so their release has no stroke or
                    // mould drag to finish.
                    _is_panning_view = false;
                }
                return;
            }
            if (b != MouseButton::LEFT) return;
            // The event is accepted before the pointer step, because a listener called in that
            // step may free the view. Nothing after the step touches it, so its result can be
            // ignored here.
            accept_event();
            if (event.pressed) {
                // The touch index -1 marks a stroke made with the mouse; _end_stroke_without_hand
                // relies on it.
                _pointer_down(event.position, event.ctrl, -1);
            } else {
                _pointer_up(event.position);
            }
            return;
        }
        case InputEventType::MOUSE_MOTION:
            accept_event();
            _pointer_move(event.position);
            return;
        case InputEventType::SCREEN_TOUCH:
            accept_event();
            if (event.pressed) {
                _touch_pressed(event);
            } else {
                _touch_released(event);
            }
            return;
        case InputEventType::SCREEN_DRAG:
            accept_event();
            _touch_dragged(event);
            return;
        default: return;
    }
}

bool StoneView::_touch_pressed(const InputEvent& event) {
    // The finger is recorded first, so the second one down already counts in the test below.
    _record_touch(event.index, event.position);
    if (_active_touches.size() >= 2) {
        eng::WeakRef<StoneView> self(this);
        // A second finger turns a stroke into a pinch. The stroke ends with its report, and the
        // weak reference tells whether a listener freed the view before the members below are
        // written.
        cancel_active_scratch(true);
        if (!self) return false;
        _is_panning_view = false;
        _start_pinch();
        return true;
    }
    return _pointer_down(event.position, false, event.index);
}

bool StoneView::_touch_released(const InputEvent& event) {
    _forget_touch(event.index);
    if (_pinch_active) {
        // Lifting one finger ends the pinch, and the release is not passed on as a pointer up.
        _reset_pinch();
        return true;
    }
    return _pointer_up(event.position);
}

bool StoneView::_touch_dragged(const InputEvent& event) {
    _record_touch(event.index, event.position);
    if (_active_touches.size() >= 2) {
        eng::WeakRef<StoneView> self(this);
        cancel_active_scratch(true);
        if (!self) return false;
        _pinch_step();
        return true;
    }
    if (_pinch_active) return true;
    return _pointer_move(event.position);
}

// Updates a known finger in place. The order of touching down is therefore kept, and the pinch
// goes on reading the same two fingers from the front of the list.
void StoneView::_record_touch(int64_t index, Vec2f position) {
    for (auto& [i, p] : _active_touches) {
        if (i == index) {
            p = position;
            return;
        }
    }
    _active_touches.emplace_back(index, position);
}

void StoneView::_forget_touch(int64_t index) {
    std::erase_if(_active_touches, [index](const auto& touch) { return touch.first == index; });
}

// ------------------------------------------------------------------------------------------------ Pointer steps

bool StoneView::_pointer_down(Vec2f position, bool forced_pan, int64_t touch_index) {
    // A forced pan comes before craft mode, so ctrl with the left button pans there too.
    if (forced_pan) return _start_pan_drag(position);
    if (craft_mode) return _pointer_down_craft(position);
    // Pressing beside the stone, or on one already open, drags the view instead of starting a
    // stroke.
    if (!_can_scratch_at(position)) return _start_pan_drag(position);
    // The stroke's state is complete before the first stamp. That stamp may emit, and a listener
    // may end the stroke; setting the state afterwards would bring it back to life.
    _is_scratching = true;
    _stroke_touch_index = touch_index;
    _last_scratch_uv = local_to_uv(position);
    _last_hold_stamp_msec = eng::Clock::ticks_msec();
    _hold_stamp_index = 0;
    _start_scratch_loop();
    return _scratch_at_uv(_last_scratch_uv);
}

bool StoneView::_pointer_move(Vec2f position) {
    if (_is_panning_view) {
        // Each move pans by the step since the last event, so the stored position has to follow
        // every time.
        const Vec2f delta = position - _pan_last_position;
        _pan_last_position = position;
        pan_view_by(delta);
        return true;
    }
    if (craft_mode && _is_dragging_shape) return _update_craft_drag(position);
    // False means the view is gone, so the redraw request below must not run.
    if (_is_scratching && !_stamp_path_to(position)) return false;
    request_overlay_redraw();
    return true;
}

bool StoneView::_pointer_up(Vec2f position) {
    (void)position;
    if (_is_panning_view) {
        _is_panning_view = false;
        return true;
    }
    if (craft_mode) {
        // Read before the drag is ended, so that a release without a drag neither evaluates nor
        // emits.
        const bool dragging = _is_dragging_shape;
        _end_craft_drag();
        if (!dragging) return true;
        eng::WeakRef<StoneView> self(this);
        // The evaluation can end with the view freed; false then stops before the signal, which is
        // a member of the view.
        if (!_finalize_craft_drag_evaluation()) return false;
        craft_shape_drag_finished.emit();
        return self.is_alive();
    }
    eng::WeakRef<StoneView> self(this);
    cancel_active_scratch(true);
    return self.is_alive();
}

bool StoneView::_start_pan_drag(Vec2f position) {
    eng::WeakRef<StoneView> self(this);
    // The stroke ends before panning begins. With both active, _pointer_move would serve the pan
    // and leave the stroke hanging.
    cancel_active_scratch(true);
    if (!self) return false;
    _is_panning_view = true;
    _pan_last_position = position;
    return true;
}

// ------------------------------------------------------------------------------------------------ Pinch

void StoneView::_start_pinch() {
    if (_active_touches.size() < 2) return;
    const Vec2f a = _active_touches[0].second;
    const Vec2f b = _active_touches[1].second;
    _pinch_active = true;
    // At least one pixel, because later steps divide by it even if both fingers touch the same
    // spot.
    _pinch_start_distance = std::max(1.0, static_cast<double>(a.distance_to(b)));
    _pinch_start_zoom = _camera.zoom();
    _pinch_last_midpoint = (a + b) * 0.5f;
}

void StoneView::_pinch_step() {
    if (_active_touches.size() < 2) {
        _reset_pinch();
        return;
    }
    // Reached when two fingers remain after a third was lifted: that release reset the pinch, and
    // the next drag starts a new one from the current distance.
    if (!_pinch_active) {
        _start_pinch();
        return;
    }
    const Vec2f a = _active_touches[0].second;
    const Vec2f b = _active_touches[1].second;
    const Vec2f midpoint = (a + b) * 0.5f;
    const double distance = std::max(1.0, static_cast<double>(a.distance_to(b)));
    // Zoom is worked out from the pinch's start and not from the previous step, so rounding does
    // not add up: start zoom 2 and fingers going from 100 to 150 pixels give 3. Zooming about the
    // midpoint, then panning by its movement, keeps the stone under the fingers; clamping comes
    // last because both steps can push it out of bounds.
    _camera.zoom_about(size(), midpoint, _pinch_start_zoom * distance / _pinch_start_distance);
    _camera.pan_by(size(), midpoint - _pinch_last_midpoint);
    _pinch_last_midpoint = midpoint;
    _camera.clamp_pan(size());
    _place_stone_layers();
    request_redraw();
}

// ------------------------------------------------------------------------------------------------ Strokes

bool StoneView::_can_scratch_at(Vec2f position) const {
    // A fully opened stone has nothing left to scratch, so a press on it pans.
    if (!stone || stone->opened_ratio >= 1.0) return false;
    const Vec2f uv = local_to_uv(position);
    return uv.x >= 0.0f && uv.y >= 0.0f && stone->is_inside_mask(uv);
}

// Ends the stroke once; a call without a stroke does nothing, so callers need not check. The state
// is cleared before the signal, so a listener calling back in finds no stroke. The emission comes
// last because the view may be freed by it.
void StoneView::cancel_active_scratch(bool emit_end) {
    if (!_is_scratching) return;
    _is_scratching = false;
    _stroke_touch_index = -1;
    _stop_scratch_loop();
    _last_scratch_uv = NO_POINT;
    _last_hold_stamp_msec = 0;
    _hold_stamp_index = 0;
    request_overlay_redraw();
    if (emit_end) scratch_ended.emit(stone);
}

bool StoneView::_stamp_path_to(Vec2f position) {
    if (!stone) return true;
    const Vec2f uv = local_to_uv(position);
    // Off the scratchable area the stroke waits at its last point inside.
    if (uv.x < 0.0f || uv.y < 0.0f || !stone->is_inside_mask(uv)) return true;
    // A stroke that has lost its last point goes on from here instead of drawing a line from (-1,
    // -1).
    if (_last_scratch_uv.x < 0.0f) _last_scratch_uv = uv;
    const Vec2f from = _last_scratch_uv;
    const double distance = from.distance_to(uv);
    const double spacing = std::max(LEAST_STAMP_SPACING_UV, STAMP_SPACING_RADIUS_FACTOR * brush_radius);
    // With a radius of 0.04 the spacing is 0.014, so a move of 0.1 takes 8 stamps. A pointer that
    // has not moved still gets one. When the cap cuts the count, the stamps spread further apart
    // and still reach the pointer.
    const int64_t count = eng::clampi(static_cast<int64_t>(std::ceil(distance / spacing)), 1,
                                      GameConfig::SCRATCH_MAX_STAMPS_PER_FRAME);
    eng::WeakRef<StoneView> self(this);
    // Held to notice a rebinding during the stamps; owning it also keeps the address from being
    // reused by a new stone.
    const std::shared_ptr<StoneData> stroke_stone = stone;
    for (int64_t i = 1; i <= count; ++i) {
        // Runs from 1 / count to 1: the start was stamped before, and the last stamp lands exactly
        // on the pointer.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        if (!_scratch_at_uv(from + (uv - from) * t)) return false;
        // A listener that ended the stroke or rebound the view stops this movement's stamps.
        if (!_is_scratching || stone != stroke_stone) return true;
    }
    _last_scratch_uv = uv;
    // Moving restarts the wait for hold stamps, so these come only once the pointer rests.
    _last_hold_stamp_msec = eng::Clock::ticks_msec();
    return self.is_alive();
}

bool StoneView::_scratch_at_uv(Vec2f uv) {
    // An own reference keeps this stone alive and the same through the whole stamp, even if a
    // listener rebinds the view.
    const std::shared_ptr<StoneData> s = stone;
    if (!s || !inside_unit_square(uv) || !s->is_inside_mask(uv)) return true;
    const double before = s->opened_ratio;
    const ScratchStampResult result = s->stamp_scratch_detailed(uv, brush_radius, SCRATCH_FEEDBACK_SAMPLE_LIMIT);
    if (result.changed) {
        // The logic has already changed at this point, and the painter is given the same point and
        // radius so that the shown mask follows it.
        if (_mask_painter) _mask_painter->queue_stamp(uv, brush_radius);
        const double after = s->opened_ratio;
        _start_scratch_loop();
        add_scratch_feedback(result, uv, std::max(0.0, after - before));
        add_scratch_rise_fall_feedback(result);
        // True only for the stamp that crosses 1.0, and the flag keeps the cut sound from
        // repeating.
        if (!_scratch_cut_played && before < 1.0 && after >= 1.0) {
            // The stone opened whole (also by its own auto-open): show it exactly, once with the cut sound.
            _scratch_cut_played = true;
            sync_scratch_mask_from_logic();
            _stop_scratch_loop();
            if (SfxService* service = sfx()) service->play_cut_stone();
        }
        const int64_t now = eng::Clock::ticks_msec();
        // Between emissions the stone goes on changing unreported, so listeners should read its
        // current state and not count signals.
        if (now - _last_emit_msec >= GameConfig::SCRATCH_EMIT_INTERVAL_MSEC) {
            _last_emit_msec = now;
            eng::WeakRef<StoneView> self(this);
            scratched.emit(s);
            // Leaves before the redraw request below, which would touch a freed view.
            if (!self) return false;
        }
    }
    request_redraw();
    return true;
}

bool StoneView::_run_hold_stamp_step() {
    if (!_is_scratching || craft_mode || !stone || stone->opened_ratio >= 1.0 || _last_scratch_uv.x < 0.0f) return true;
    const int64_t now = eng::Clock::ticks_msec();
    if (now - _last_hold_stamp_msec < SCRATCH_HOLD_STAMP_INTERVAL_MSEC) return true;
    // Taken before stamping, so a hold stamp that opens nothing also waits the full interval.
    _last_hold_stamp_msec = now;
    ++_hold_stamp_index;
    _start_scratch_loop();
    const Vec2f last = _last_scratch_uv;
    for (int a = 0; a < HOLD_STAMP_ATTEMPTS; ++a) {
        const double seed = static_cast<double>(_hold_stamp_index) * 37.17 + a * 19.31 + last.x * 101.3 + last.y * 211.9;
        const double angle = hash01(seed) * eng::TAU;
        // The square root spreads the points evenly over the disc's area; without it they would
        // crowd at the centre. A hash of 0.25 lands at half the jitter radius.
        const double distance = brush_radius * SCRATCH_HOLD_JITTER_RADIUS_FACTOR * std::sqrt(hash01(seed + 7.73));
        const Vec2f candidate(static_cast<float>(eng::clampf(last.x + std::cos(angle) * distance, 0.0, 1.0)),
                              static_cast<float>(eng::clampf(last.y + std::sin(angle) * distance, 0.0, 1.0)));
        // The first candidate inside the mask is used. _last_scratch_uv is not moved, so the
        // jitter stays around the resting point and does not wander off.
        if (stone->is_inside_mask(candidate)) return _scratch_at_uv(candidate);
    }
    // Near a thin edge all the attempts may miss the mask; the resting point itself is then
    // stamped.
    return _scratch_at_uv(last);
}

bool StoneView::_end_stroke_without_hand() {
    if (!_is_scratching) return true;
    // A stroke needs the player's hand: a hidden view or a mouse button found up ends it, reported.
    bool hand_gone = !is_visible_in_tree();
    // The button is checked only for mouse strokes, since a finger's stroke holds no mouse button.
    // This catches a release that never reached the view.
    if (!hand_gone && _stroke_touch_index < 0 && tree()) {
        hand_gone = (tree()->input().button_mask() & eng::MOUSE_MASK_LEFT) == 0;
    }
    if (!hand_gone) return true;
    eng::WeakRef<StoneView> self(this);
    cancel_active_scratch(true);
    return self.is_alive();
}

void StoneView::_start_scratch_loop() {
    // Called for each stamp that opens something and for each hold step, so the flag lets the
    // start sound play once until the loop is stopped.
    if (_scratch_loop_active) return;
    _scratch_loop_active = true;
    if (SfxService* service = sfx()) service->play_scratch_started();
}

void StoneView::_visibility_changed() {
    eng::Control::_visibility_changed();
    if (is_visible()) return;
    eng::WeakRef<StoneView> self(this);
    // A hidden view may never get the release of its pointer, so stroke, pan and pinch are ended
    // here. The stroke goes first, and the rest follows only if the view outlives its signal.
    cancel_active_scratch(true);
    if (!self) return;
    _is_panning_view = false;
    _reset_pinch();
}

}  // namespace lm
