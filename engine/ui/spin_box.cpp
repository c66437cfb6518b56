#include "engine/ui/spin_box.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/text_measure.h"

namespace eng {

SpinBox::SpinBox(std::string name) : Range(std::move(name)) {}

std::string SpinBox::value_text() const {
    int decimals = 0;
    double s = step();
    while (s > 0.0 && decimals < 6 && std::fabs(s - std::round(s)) > 1e-9) {
        s *= 10.0;
        ++decimals;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value());
    return buf;
}

void SpinBox::_value_changed() {
    Range::_value_changed();
    update_minimum_size();
}

Vec2f SpinBox::_get_minimum_size() const {
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const Vec2f text(std::ceil(m.string_width(font, font_size, value_text())), m.metrics(font, font_size).height());
    return text + get_theme_stylebox("normal")->minimum_size() +
           Vec2f(static_cast<float>(get_theme_constant("buttons_width")), 0.0f);
}

Rect2f SpinBox::_arrow_rect() const {
    const float w = static_cast<float>(get_theme_constant("buttons_width"));
    return Rect2f(size().x - w, 0.0f, w, size().y);
}

void SpinBox::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("normal");
    const Rect2f whole(Vec2f(), size());
    if (style->draws_anything()) canvas.draw_style_box(*style, whole);
    Rect2f content = style->content_rect(whole);
    const Rect2f arrows = _arrow_rect();
    content.size.x = std::max(0.0f, arrows.position.x - content.position.x);
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const FontMetrics fm = m.metrics(font, font_size);
    const float y = content.position.y + std::floor((content.size.y - fm.height()) / 2.0f) + fm.ascent;
    canvas.draw_string(font, Vec2f(content.position.x, y), value_text(), HorizontalAlignment::LEFT, content.size.x,
                       font_size, get_theme_color("font_color"));
    const Color arrow = get_theme_color("arrow_color");
    const float cx = arrows.center().x;
    const float h = arrows.size.y;
    const float half = std::min(arrows.size.x, h / 2.0f) * 0.3f;
    canvas.draw_colored_polygon({{cx - half, h * 0.25f + half / 2.0f}, {cx + half, h * 0.25f + half / 2.0f}, {cx, h * 0.25f - half / 2.0f}}, arrow);
    canvas.draw_colored_polygon({{cx - half, h * 0.75f - half / 2.0f}, {cx + half, h * 0.75f - half / 2.0f}, {cx, h * 0.75f + half / 2.0f}}, arrow);
}

void SpinBox::_gui_input(const InputEvent& event) {
    if (!_editable) return;
    const double s = step() > 0.0 ? step() : 1.0;
    if (event.type == InputEventType::MOUSE_BUTTON && event.is_wheel()) {
        if (!event.pressed) return;
        if (event.button_index == MouseButton::WHEEL_UP) {
            set_value(value() + s);
            accept_event();
        } else if (event.button_index == MouseButton::WHEEL_DOWN) {
            set_value(value() - s);
            accept_event();
        }
        return;
    }
    if (event.is_primary_press() && _arrow_rect().has_point(event.position)) {
        set_value(event.position.y < size().y / 2.0f ? value() + s : value() - s);
        accept_event();
    }
}

}  // namespace eng
