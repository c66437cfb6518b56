/*
 * Extends the plain button with a pill-shaped track and a round knob, drawn over the button's own
 * drawing. The size hook that reports the switch's theme dimensions also supplies the track's
 * size, so the reported and drawn sizes agree.
 */
#include "engine/ui/check_button.h"

#include <cmath>

namespace eng {

CheckButton::CheckButton(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
    set_toggle_mode(true);
    set_alignment(HorizontalAlignment::LEFT);
}

Vec2f CheckButton::_extra_content_size() const {
    return Vec2f(static_cast<float>(get_theme_constant("switch_width")),
                   static_cast<float>(get_theme_constant("switch_height")));
}

void CheckButton::_draw(Canvas& canvas) {
    Button::_draw(canvas);
    const Vec2f sw = _extra_content_size();
    const Rect2f content = _state_style()->content_rect(Rect2f(Vec2f(), size()));
    const Rect2f track(content.end().x - sw.x, content.position.y + std::floor((content.size.y - sw.y) / 2.0f), sw.x,
                      sw.y);
    StyleBox pill = StyleBox::flat(get_theme_color(is_pressed() ? "switch_on_color" : "switch_off_color"));
    pill.set_corner_radius_all(sw.y / 2.0f);
    if (is_disabled()) pill.bg_color.a *= 0.5;
    canvas.draw_style_box(pill, track);
    // The knob keeps a 2 pixel margin: a 40 by 20 track gives radius 8, centred 10 pixels from the
    // left end, or from the right end when pressed.
    const float r = sw.y / 2.0f - 2.0f;
    const float cx = is_pressed() ? track.end().x - sw.y / 2.0f : track.position.x + sw.y / 2.0f;
    canvas.draw_circle(Vec2f(cx, track.center().y), r, get_theme_color("switch_knob_color"));
}

}  // namespace eng
