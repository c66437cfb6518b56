/*
 * Measures and draws lines of text inside a themed box. The size pass and the draw pass break the
 * text with the same font, size and line height, so the box reserves room for the same lines that
 * get drawn. Both read the theme on each call, and a changed text requests both passes again.
 */
#include "engine/ui/tooltip_panel.h"

#include <cmath>

#include "engine/ui/text_measure.h"

namespace eng {

namespace {
constexpr const char* LABEL_TYPE = "TooltipLabel";
}

TooltipPanel::TooltipPanel(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::IGNORE); }

void TooltipPanel::set_text(std::string text) {
    // Setting the same text again costs no new layout or redraw.
    if (text == _text) return;
    _text = std::move(text);
    update_minimum_size();
    queue_redraw();
}

Vec2f TooltipPanel::_get_minimum_size() const {
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font("font", LABEL_TYPE);
    const int size = get_theme_font_size("font_size", LABEL_TYPE);
    float width = 0.0f;
    const std::vector<TextLine> lines = m.break_lines(font, size, _text, 0.0f, false);
    for (const TextLine& l : lines) width = std::max(width, std::ceil(l.width));
    const float height = static_cast<float>(lines.size()) * m.metrics(font, size).height();
    return Vec2f(width, height) + get_theme_stylebox("panel")->minimum_size();
}

void TooltipPanel::_draw(Canvas& canvas) {
    const StyleBoxRef panel = get_theme_stylebox("panel");
    const Rect2f whole(Vec2f(), size());
    if (panel->draws_anything()) canvas.draw_style_box(*panel, whole);
    const Rect2f content = panel->content_rect(whole);
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font("font", LABEL_TYPE);
    const int font_size = get_theme_font_size("font_size", LABEL_TYPE);
    const Color color = get_theme_color("font_color", LABEL_TYPE);
    const FontMetrics fm = m.metrics(font, font_size);
    float y = content.position.y;
    for (const TextLine& l : m.break_lines(font, font_size, _text, 0.0f, false)) {
        // An empty line draws nothing but still moves y down, as it counts in the measured height.
        if (l.end > l.begin) {
            canvas.draw_string(font, Vec2f(content.position.x, y + fm.ascent), _text.substr(l.begin, l.end - l.begin),
                               HorizontalAlignment::LEFT, content.size.x, font_size, color);
        }
        y += fm.height();
    }
}

}  // namespace eng
