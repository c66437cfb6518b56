/*
 * Works out where the stone is drawn in a view from the zoom, pan and movable default pan held
 * here and a view size passed with each call. The base rectangle depends on the view size alone;
 * the drawn one adds zoom and pan. Slider moves go through the anchored zoom, and zooming,
 * dragging and restoring a state share one pan clamp. No view size is kept, so after a resize the
 * pan stays unclamped until clamp_pan runs again.
 */
#include "ui/common/stone_view_camera.h"

#include <algorithm>

#include "engine/core/numbers.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

namespace {

bool vec_equal_approx(Vec2f a, Vec2f b) { return eng::is_equal_approx(a.x, b.x) && eng::is_equal_approx(a.y, b.y); }

double clamp_zoom(double zoom) {
    // A NaN or infinite zoom becomes the default rather than a limit; a finite one is clamped, so
    // 5.0 gives 2.7.
    if (!eng::is_finite(zoom)) return StoneViewCamera::VIEW_ZOOM_DEFAULT;
    return eng::clampf(zoom, StoneViewCamera::VIEW_ZOOM_MIN, StoneViewCamera::VIEW_ZOOM_MAX);
}

}  // namespace

Rect2f StoneViewCamera::base_stone_rect(Vec2f view_size) {
    const double w = view_size.x;
    const double h = view_size.y;
    const double margin = std::min(VIEWPORT_SAFE_PADDING_PX, std::max(0.0, 0.08 * std::min(w, h)));
    const double usable_w = std::max(1.0, w - 2.0 * margin);
    const double usable_h = std::max(1.0, h - 2.0 * margin);
    double width = 0.98 * usable_w;
    double height = width * STONE_ASPECT_HEIGHT / STONE_ASPECT_WIDTH;
    // Width is fitted first, and height takes over when the result is too tall. A 1000 by 600 view
    // has margin 34 and usable 932 by 532: width 913.4 needs height 685, above 521.4, so the stone
    // becomes 695.1 by 521.4.
    if (height > 0.98 * usable_h) {
        height = 0.98 * usable_h;
        width = height * STONE_ASPECT_WIDTH / STONE_ASPECT_HEIGHT;
    }
    return Rect2f(static_cast<float>((w - width) * 0.5), static_cast<float>((h - height) * 0.5),
                  static_cast<float>(width), static_cast<float>(height));
}

Rect2f StoneViewCamera::stone_rect(Vec2f view_size) const {
    const Rect2f base = base_stone_rect(view_size);
    const Vec2f size = base.size * static_cast<float>(_zoom);
    const Vec2f center = base.center() + _pan;
    return Rect2f(center - size * 0.5f, size);
}

void StoneViewCamera::reset() {
    _zoom = VIEW_ZOOM_DEFAULT;
    _pan = _default_pan;
    _using_default = true;
}

void StoneViewCamera::zoom_about(Vec2f view_size, Vec2f anchor, double new_zoom) {
    _using_default = false;
    // Must be read before _zoom changes, because it tells which stone point lies under the anchor.
    // An anchor off the stone counts as the nearest edge point.
    const Rect2f current = stone_rect(view_size);
    Vec2f anchor_uv(0.5f, 0.5f);
    if (current.has_area()) {
        anchor_uv = Vec2f(static_cast<float>(eng::clampf((anchor.x - current.position.x) / current.size.x, 0.0, 1.0)),
                          static_cast<float>(eng::clampf((anchor.y - current.position.y) / current.size.y, 0.0, 1.0)));
    }
    _zoom = clamp_zoom(new_zoom);
    const Rect2f base = base_stone_rect(view_size);
    const Vec2f scaled = base.size * static_cast<float>(_zoom);
    _pan = anchor - (anchor_uv - Vec2f(0.5f, 0.5f)) * scaled - base.center();
    clamp_pan(view_size);
}

bool StoneViewCamera::pan_by(Vec2f view_size, Vec2f delta) {
    if (delta == Vec2f() || !delta.is_finite()) return false;
    _pan += delta;
    _using_default = false;
    clamp_pan(view_size);
    return true;
}

void StoneViewCamera::clamp_pan(Vec2f view_size) {
    const double w = view_size.x;
    const double h = view_size.y;
    if (w <= 1.0 || h <= 1.0) return;
    const Rect2f base = base_stone_rect(view_size);
    const double sw = base.size.x * _zoom;
    const double sh = base.size.y * _zoom;
    // The allowance is half the overhang plus 150 px, but at least half the view. In a 1000 by 800
    // view, zoom 2.7 draws the stone 2466 px wide and allows 733 + 150 = 883 px either way; zoom
    // 1.06 allows 500 px.
    const double ax = std::max(std::max(0.0, (sw - w) * 0.5) + VIEW_PAN_EXTRA_MARGIN_PX, VIEW_PAN_VIEWPORT_RANGE_FACTOR * w);
    const double ay = std::max(std::max(0.0, (sh - h) * 0.5) + VIEW_PAN_EXTRA_MARGIN_PX, VIEW_PAN_VIEWPORT_RANGE_FACTOR * h);
    if (!_pan.is_finite()) _pan = _default_pan;
    _pan.x = static_cast<float>(eng::clampf(_pan.x, _default_pan.x - ax, _default_pan.x + ax));
    _pan.y = static_cast<float>(eng::clampf(_pan.y, _default_pan.y - ay, _default_pan.y + ay));
}

bool StoneViewCamera::offset_default_pan(Vec2f view_size, Vec2f offset) {
    if (!offset.is_finite()) return false;
    bool moved = false;
    // Compares with the old default, so it has to run before _default_pan is replaced.
    if (_using_default || vec_equal_approx(_pan, _default_pan)) {
        _using_default = true;
        _pan = offset;
        moved = true;
    }
    _default_pan = offset;
    if (moved) clamp_pan(view_size);
    return moved;
}

bool StoneViewCamera::apply_state(Vec2f view_size, const ViewCameraState& state) {
    if (state.empty()) return false;
    _zoom = clamp_zoom(state.zoom.value_or(VIEW_ZOOM_DEFAULT));
    _pan = state.pan && state.pan->is_finite() ? *state.pan : Vec2f();
    _using_default = eng::is_equal_approx(_zoom, VIEW_ZOOM_DEFAULT) && vec_equal_approx(_pan, _default_pan);
    clamp_pan(view_size);
    return true;
}

double StoneViewCamera::zoom_from_slider(double value) {
    const double v = eng::is_finite(value) ? value : 0.0;
    return VIEW_ZOOM_MIN + (VIEW_ZOOM_SLIDER_MAX - VIEW_ZOOM_MIN) * eng::clampf(v, 0.0, 1.0);
}

double StoneViewCamera::slider_from_zoom(double zoom) {
    if (!eng::is_finite(zoom)) return 0.0;
    // Zoom 2.7 gives 1.33 and reads as 1, so sending the result back through zoom_from_slider
    // yields 2.24.
    return eng::clampf((zoom - VIEW_ZOOM_MIN) / std::max(0.001, VIEW_ZOOM_SLIDER_MAX - VIEW_ZOOM_MIN), 0.0, 1.0);
}

void StoneViewCamera::set_zoom_from_slider(Vec2f view_size, double value) {
    const bool has_size = view_size.x > 0.0f && view_size.y > 0.0f;
    const Vec2f anchor = has_size ? view_size * 0.5f : base_stone_rect(view_size).center();
    zoom_about(view_size, anchor, zoom_from_slider(value));
}

}  // namespace lm
