/*
 * Breaks the text into lines and keeps them as byte ranges into _text; the minimum size, the line
 * queries and the drawing all read that one cache through _layout. Changes that affect line breaks
 * mark the cache stale, and the next reader rebuilds it. With autowrap the lines also depend on
 * the width, so a resize can change the minimum height and start another round of container
 * layout.
 */
#include "engine/ui/label.h"

#include <cmath>

#include "engine/ui/utf8_text.h"

namespace eng {

namespace {

const char* const ELLIPSIS = "\xE2\x80\xA6";  // …

}  // namespace

// Ignoring the pointer lets a press on the text reach the control behind it; call set_mouse_filter
// to make a label clickable.
Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void Label::_invalidate() {
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _invalidate();
}

// Alignment moves the finished lines without changing breaks or size, so a redraw is enough here
// and in the vertical setter.
void Label::set_horizontal_alignment(HorizontalAlignment a) {
    _h_align = a;
    queue_redraw();
}

void Label::set_vertical_alignment(VerticalAlignment a) {
    _v_align = a;
    queue_redraw();
}

void Label::set_autowrap_mode(AutowrapMode mode) {
    if (mode == _autowrap) return;
    _autowrap = mode;
    _invalidate();
}

void Label::set_clip_text(bool clip) {
    if (clip == _clip_text) return;
    _clip_text = clip;
    _invalidate();
}

void Label::set_text_overrun_behavior(OverrunBehavior behavior) {
    if (behavior == _overrun) return;
    _overrun = behavior;
    _invalidate();
}

float Label::_wrap_width() const { return size().x - get_theme_stylebox("normal")->minimum_size().x; }

// Rebuilds the mutable cache when it is stale or, with autowrap, when the width has changed.
// Without autowrap the width is passed as 0 and a resize costs nothing. The returned reference
// shows new contents after a later rebuild.
const std::vector<TextLine>& Label::_layout() const {
    const bool wrap = _autowrap != AutowrapMode::OFF;
    const float width = wrap ? _wrap_width() : 0.0f;
    if (!_lines_valid || (wrap && width != _lines_width)) {
        _lines = TextMeasure::current().break_lines(get_theme_font(), get_theme_font_size(), _text, width, wrap);
        _lines_width = width;
        _lines_valid = true;
    }
    return _lines;
}

std::vector<std::string> Label::lines() const {
    std::vector<std::string> out;
    for (const TextLine& l : _layout()) out.push_back(_text.substr(l.begin, l.end - l.begin));
    return out;
}

Vec2f Label::_get_minimum_size() const {
    TextMeasure& m = TextMeasure::current();
    const FontMetrics fm = m.metrics(get_theme_font(), get_theme_font_size());
    const float spacing = static_cast<float>(get_theme_constant("line_spacing"));
    const std::vector<TextLine>& lines = _layout();
    float width = 0.0f;
    for (const TextLine& l : lines) width = std::max(width, l.width);
    const float n = static_cast<float>(lines.size());
    // Spacing lies only between lines: 3 lines of height 20 with spacing 4 need 60 + 8 = 68.
    const float height = n * fm.height() + (n - 1.0f) * spacing;
    const bool trims = _clip_text || _overrun != OverrunBehavior::NO_TRIMMING;
    const Vec2f style = get_theme_stylebox("normal")->minimum_size();
    // A wrapping label asks for a width of just 1 plus its style margins, so a parent can make it
    // narrower than its text; the height then follows from the width it gets. Trimming labels give
    // up their height as well.
    if (_autowrap != AutowrapMode::OFF) return Vec2f(1.0f, trims ? 1.0f : height) + style;
    return Vec2f(trims ? 1.0f : std::ceil(width), height) + style;
}

void Label::_resized() {
    Control::_resized();
    if (_autowrap == AutowrapMode::OFF) return;
    // Height for width: a new width may change the number of lines and so the minimum height.
    const size_t before = _lines.size();
    // The old count and validity are read before _layout, which overwrites both. Asking for a new
    // minimum size only when the count changes keeps resizing from triggering layout without end.
    const bool had = _lines_valid;
    _layout();
    if (!had || _lines.size() != before) update_minimum_size();
}

// The font, its size or the style margins may differ now, so the old breaks cannot be reused.
void Label::_theme_changed() {
    Control::_theme_changed();
    _lines_valid = false;
}

void Label::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("normal");
    if (style->draws_anything()) canvas.draw_style_box(*style, Rect2f(Vec2f(), size()));
    const Rect2f content = style->content_rect(Rect2f(Vec2f(), size()));
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const Color color = get_theme_color("font_color");
    const FontMetrics fm = m.metrics(font, font_size);
    const float spacing = static_cast<float>(get_theme_constant("line_spacing"));
    const float step = fm.height() + spacing;
    const std::vector<TextLine>& laid = _layout();

    std::vector<std::string> shown;
    for (const TextLine& l : laid) shown.push_back(_text.substr(l.begin, l.end - l.begin));
    const bool trims = _clip_text || _overrun != OverrunBehavior::NO_TRIMMING;
    if (trims && step > 0.0f) {
        // n lines need n * step - spacing, so one spacing is added before dividing. With content
        // height 50, line height 20 and spacing 4, 54 / 24 is 2.25, so 2 lines fit. At least one
        // line is kept even when none fits.
        const size_t fits = static_cast<size_t>(std::max(1.0f, std::floor((content.size.y + spacing) / step)));
        if (shown.size() > fits) {
            shown.resize(fits);
            // The last shown line carries the ellipsis when text was cut off below it.
            if (_overrun == OverrunBehavior::TRIM_ELLIPSIS) shown.back() += ELLIPSIS;
        }
    }
    if (_overrun == OverrunBehavior::TRIM_ELLIPSIS) {
        // Runs after the cut above, so the width check includes an ellipsis already added to the
        // last line.
        for (std::string& s : shown) s = m.trim_with_ellipsis(font, font_size, s, content.size.x);
    }

    const float n = static_cast<float>(shown.size());
    const float text_height = n * fm.height() + (n - 1.0f) * spacing;
    float y = content.position.y;
    // Rounded down so that centring adds a whole number of pixels: 11 spare pixels move the text
    // by 5.
    if (_v_align == VerticalAlignment::CENTER) y += std::floor((content.size.y - text_height) / 2.0f);
    if (_v_align == VerticalAlignment::BOTTOM) y += content.size.y - text_height;
    if (_clip_text) canvas.push_clip(content);
    for (const std::string& line : shown) {
        if (!line.empty()) {
            // y is the top of the line, while the string is placed by its baseline, hence the
            // added ascent.
            canvas.draw_string(font, Vec2f(content.position.x, y + fm.ascent), line, _h_align, content.size.x,
                               font_size, color);
        }
        // Advances for empty lines too, so a blank line keeps its height.
        y += step;
    }
    if (_clip_text) canvas.pop_clip();
}

}  // namespace eng
