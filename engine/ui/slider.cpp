/*
 * Turns a pointer position on the track into a Range ratio and back, and paints the track, its
 * filled part and a round grabber. ratio_at and grabber_center use the same travel, the long side
 * less one grabber size, so a press or drag brings the grabber centre to the pointer as far as the
 * range allows. _gui_input starts a drag on a primary press, follows motion only while _dragging
 * is set, and clears it on release.
 */
#include "engine/ui/slider.h"

#include "engine/core/numbers.h"

namespace eng {

Slider::Slider(bool vertical, std::string name) : Range(std::move(name)), _vertical(vertical) {}

Vec2f Slider::_get_minimum_size() const {
    const float g = static_cast<float>(get_theme_constant("grabber_size"));
    const float t = static_cast<float>(get_theme_constant("track_thickness"));
    const float across = std::max(g, t);
    return _vertical ? Vec2f(across, g) : Vec2f(g, across);
}

// The centre of the grabber travels from g/2 to length + g/2. With a width of 116 and a grabber of
// 16 the travel is 100, so x = 33 gives (33 - 8) / 100 = 0.25. A vertical slider flips the result
// because y grows downward while its maximum is at the top.
double Slider::ratio_at(const Vec2f& local) const {
    const float g = static_cast<float>(get_theme_constant("grabber_size"));
    const float length = (_vertical ? size().y : size().x) - g;
    // A slider no longer than its grabber has no travel, and the division below needs a positive
    // length.
    if (length <= 0.0f) return 0.0;
    const float along = (_vertical ? local.y : local.x) - g / 2.0f;
    const double r = clampf(along / length, 0.0, 1.0);
    return _vertical ? 1.0 - r : r;
}

Vec2f Slider::grabber_center() const {
    const float g = static_cast<float>(get_theme_constant("grabber_size"));
    const double r = as_ratio();
    if (_vertical) {
        const float length = size().y - g;
        return Vec2f(size().x / 2.0f, g / 2.0f + static_cast<float>(1.0 - r) * length);
    }
    const float length = size().x - g;
    return Vec2f(g / 2.0f + static_cast<float>(r) * length, size().y / 2.0f);
}

void Slider::_draw(Canvas& canvas) {
    const float g = static_cast<float>(get_theme_constant("grabber_size"));
    const float t = static_cast<float>(get_theme_constant("track_thickness"));
    const Vec2f c = grabber_center();
    Rect2f track;
    Rect2f filled;
    if (_vertical) {
        track = Rect2f((size().x - t) / 2.0f, g / 2.0f, t, std::max(0.0f, size().y - g));
        // The minimum is at the bottom, so the filled part runs from the grabber centre down to
        // the track's end.
        filled = Rect2f(track.position.x, c.y, t, track.end().y - c.y);
    } else {
        track = Rect2f(g / 2.0f, (size().y - t) / 2.0f, std::max(0.0f, size().x - g), t);
        filled = Rect2f(track.position.x, track.position.y, c.x - track.position.x, t);
    }
    canvas.draw_style_box(*get_theme_stylebox("slider"), track);
    canvas.draw_style_box(*get_theme_stylebox("grabber_area"), filled);
    Color knob = get_theme_color("grabber_color");
    if (!_editable) knob.a *= 0.5;
    canvas.draw_circle(c, g / 2.0f, knob);
}

void Slider::_gui_input(const InputEvent& event) {
    if (!_editable) return;
    if (event.type == InputEventType::MOUSE_BUTTON && event.is_wheel()) {
        if (!event.pressed || !_scrollable) return;
        // A range without a step moves a sixteenth of its span per notch: 0..8 moves by 0.5.
        const double s = step() > 0.0 ? step() : (max_value() - min_value()) / 16.0;
        if (event.button_index == MouseButton::WHEEL_UP || event.button_index == MouseButton::WHEEL_RIGHT) {
            set_value(value() + s);
            accept_event();
        } else if (event.button_index == MouseButton::WHEEL_DOWN || event.button_index == MouseButton::WHEEL_LEFT) {
            set_value(value() - s);
            accept_event();
        }
        return;
    }
    // A drag_started handler may destroy this slider, so the press branch checks the weak
    // reference before it touches the object again.
    WeakRef<Slider> self(this);
    if (event.is_primary_press()) {
        _dragging = true;
        drag_started.emit();
        if (self) set_as_ratio(ratio_at(event.position));
        return;
    }
    if (!_dragging) return;
    if (event.type == InputEventType::MOUSE_MOTION || event.type == InputEventType::SCREEN_DRAG) {
        set_as_ratio(ratio_at(event.position));
        return;
    }
    if (event.is_primary_release()) {
        // Cleared before the signal, so handlers see is_dragging() as false, and no member is used
        // after the emit.
        _dragging = false;
        drag_ended.emit();
    }
}

void Slider::_visibility_changed() {
    Range::_visibility_changed();
    if (!is_visible()) _dragging = false;
}

}  // namespace eng
