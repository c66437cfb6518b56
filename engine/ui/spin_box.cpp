/*
 * Keeps a Range value and the text of a child field in step. Wheel notches, arrow presses and
 * submitted text go through set_value, and _value_changed writes the resulting number back into
 * the field. The field is held by a weak reference, so code that uses it after construction checks
 * for null first. The box paints the frame, the focus look and the arrows, while the field shows
 * the number in a font and colour copied from the box's theme.
 */
#include "engine/ui/spin_box.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/ui/line_edit.h"
#include "engine/ui/text_measure.h"

namespace eng {

namespace {

// The tolerance absorbs the rounding error that value_text builds up by multiplying a step by ten
// again and again.
bool whole(double v) { return std::fabs(v - std::round(v)) <= 1e-9; }

}  // namespace

SpinBox::SpinBox(std::string name) : Range(std::move(name)) {
    auto field = std::make_unique<LineEdit>("LineEdit");
    // The spin box draws the box; the field only its text, caret and selection.
    const StyleBoxRef none = make_style_box(StyleBox::empty());
    for (const char* box : {"normal", "focus", "read_only"}) field->add_theme_stylebox_override(box, none);
    field->set_select_all_on_focus(true);
    LineEdit* added = add(std::move(field));
    // The tree owns the field once it is added; only this weak reference is kept, and line_edit()
    // reads it.
    _line_edit = WeakRef<LineEdit>(added);
    added->text_submitted.connect(*this, [this](const std::string& text) { _submit(text); });
    // Wheel notches over the text step the value too.
    added->gui_input.connect(*this, [this](const InputEvent& e) {
        if (_step_by_wheel(e)) accept_event();
    });
    // _draw picks the focus box by the field's focus, so the spin box has to repaint when that
    // changes.
    added->focus_entered.connect(*this, [this] { queue_redraw(); });
    added->focus_exited.connect(*this, [this] { queue_redraw(); });
    // Gives the field its numeric filter and first text. It must follow the assignment of
    // _line_edit, which both steps look up.
    _range_changed();
}

std::string SpinBox::value_text() const {
    int decimals = 0;
    double s = step();
    // Counts how often the step must be multiplied by ten to become whole: 0.25 goes to 2.5, then
    // 25, so two decimals, and a value of 3 reads 3.00. A step of 0 gives no decimals, and one
    // that never becomes whole, such as a third, stops at six.
    while (s > 0.0 && decimals < 6 && !whole(s)) {
        s *= 10.0;
        ++decimals;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value());
    return buf;
}

void SpinBox::set_editable(bool editable) {
    _editable = editable;
    if (LineEdit* f = line_edit()) {
        f->set_editable(editable);
        f->set_focus_mode(editable ? FocusMode::CLICK : FocusMode::NONE);
    }
    queue_redraw();
}

void SpinBox::_value_changed() {
    Range::_value_changed();
    _show_value();
    // The least width is measured from the shown number, so going from 9 to 10 can widen the box.
    update_minimum_size();
}

void SpinBox::_range_changed() {
    // Typing offers a minus sign only when the range goes below zero, a decimal point only with a
    // fractional step.
    if (LineEdit* f = line_edit()) f->set_numeric(true, min_value() < 0.0, step() <= 0.0 || !whole(step()));
    // A new step may show another number of decimals.
    _show_value();
}

void SpinBox::_show_value() {
    if (LineEdit* f = line_edit()) f->set_text(value_text());
}

void SpinBox::_submit(const std::string& text) {
    double typed = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, typed);
    // The number must use up the whole text, so an empty field or 12abc changes nothing. The
    // finite check is needed because from_chars also accepts inf and nan.
    if (ec == std::errc() && ptr == end && std::isfinite(typed)) set_value(typed);
    // Whatever was typed, the field shows the value taken (clamped, snapped, or the old one).
    _show_value();
}

void SpinBox::set_wheel_needs_focus(bool needs_focus) {
    _wheel_needs_focus = needs_focus;
    const MouseFilter filter = needs_focus ? MouseFilter::PASS : MouseFilter::STOP;
    set_mouse_filter(filter);
    // The field lies over the number part of the box, so both need the same filter for a notch
    // there to pass on to the parents.
    if (LineEdit* field = _line_edit.get()) field->set_mouse_filter(filter);
}

// Serves both the box and its field. It returns true only when a step was applied, and the callers
// accept the event only then, so an unfocused box with _wheel_needs_focus set leaves the notch to
// others.
bool SpinBox::_step_by_wheel(const InputEvent& event) {
    if (!_editable || !event.is_wheel() || !event.pressed) return false;
    if (_wheel_needs_focus && !(_line_edit.get() && _line_edit.get()->has_focus())) return false;
    const double s = step() > 0.0 ? step() : 1.0;
    if (event.button_index == MouseButton::WHEEL_UP) {
        set_value(value() + s);
        return true;
    }
    if (event.button_index == MouseButton::WHEEL_DOWN) {
        set_value(value() - s);
        return true;
    }
    return false;
}

// Adds the text, the box margins and the arrow column: text 30.2 wide is rounded up to 31, and
// with margins of 4 and 4 and a column of 16 the width is 55.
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

void SpinBox::_place_line_edit() {
    LineEdit* f = line_edit();
    if (!f) return;
    const Rect2f content = get_theme_stylebox("normal")->content_rect(Rect2f(Vec2f(), size()));
    // The field ends where the arrows begin: at width 100 with a left margin of 4 and a column of
    // 16 it spans 4 to 84. The max keeps its width from going negative in a very narrow box.
    const float right = std::max(content.position.x, _arrow_rect().position.x);
    f->set_rect(Rect2f(content.position, Vec2f(right - content.position.x, content.size.y)));
}

void SpinBox::_resized() {
    Range::_resized();
    _place_line_edit();
}

void SpinBox::_theme_changed() {
    Range::_theme_changed();
    _style_line_edit();
    _place_line_edit();
}

void SpinBox::_enter_tree() {
    Range::_enter_tree();
    _style_line_edit();
    _place_line_edit();
}

// These overrides are copies of the box's theme items, so this runs again on entering the tree and
// on each theme change.
void SpinBox::_style_line_edit() {
    LineEdit* f = line_edit();
    if (!f) return;
    // The number is drawn in the spin box's own font and colour.
    f->add_theme_font_override("font", get_theme_font());
    f->add_theme_font_size_override("font_size", get_theme_font_size());
    f->add_theme_color_override("font_color", get_theme_color("font_color"));
}

void SpinBox::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("normal");
    const Rect2f whole_rect(Vec2f(), size());
    if (style->draws_anything()) canvas.draw_style_box(*style, whole_rect);
    if (LineEdit* f = line_edit(); f && f->has_focus()) {
        const StyleBoxRef focus = get_theme_stylebox("focus");
        if (focus->draws_anything()) canvas.draw_style_box(*focus, whole_rect);
    }
    const Rect2f arrows = _arrow_rect();
    const Color arrow = get_theme_color("arrow_color");
    const float cx = arrows.center().x;
    const float h = arrows.size.y;
    // Sizes the arrows by the tighter of column width and half height: a column of 16 by 24 gives
    // min(16, 12) * 0.3 = 3.6, with the triangles centred at heights 6 and 18.
    const float half = std::min(arrows.size.x, h / 2.0f) * 0.3f;
    canvas.draw_colored_polygon({{cx - half, h * 0.25f + half / 2.0f}, {cx + half, h * 0.25f + half / 2.0f}, {cx, h * 0.25f - half / 2.0f}}, arrow);
    canvas.draw_colored_polygon({{cx - half, h * 0.75f - half / 2.0f}, {cx + half, h * 0.75f - half / 2.0f}, {cx, h * 0.75f + half / 2.0f}}, arrow);
}

void SpinBox::_gui_input(const InputEvent& event) {
    if (!_editable) return;
    if (event.is_wheel()) {
        if (_step_by_wheel(event)) accept_event();
        return;
    }
    if (event.is_primary_press() && _arrow_rect().has_point(event.position)) {
        const double s = step() > 0.0 ? step() : 1.0;
        // The exact middle belongs to the lower half: at height 24, y = 12 takes a step away.
        set_value(event.position.y < size().y / 2.0f ? value() + s : value() - s);
        accept_event();
    }
}

}  // namespace eng
