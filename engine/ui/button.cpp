/*
 * Turns pointer input into button_down, button_up, toggled and pressed signals, and draws the
 * button to match. Three flags carry the state: _press_attempt while a press that began here is
 * held, _pressing_inside while the pointer is over the button during it, and _pressed for a toggle
 * that is on. _gui_input updates them, draw_mode reduces them to one mode, and _state_style and
 * _state_font_color look up the theme entries for it. Hiding the button, disabling it or taking it
 * out of the tree ends a held press without a click.
 */
#include "engine/ui/button.h"

#include <cmath>

#include "engine/ui/text_measure.h"

namespace eng {

Button::Button(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_focus_mode(FocusMode::CLICK);
}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(Texture icon) {
    _icon = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

void Button::set_expand_icon(bool expand) {
    _expand_icon = expand;
    update_minimum_size();
    queue_redraw();
}

void Button::set_alignment(HorizontalAlignment a) {
    _alignment = a;
    queue_redraw();
}

// Affects the minimum size as well as the drawing, since trimmed text reserves no width.
void Button::set_text_overrun_behavior(OverrunBehavior behavior) {
    if (behavior == _overrun) return;
    _overrun = behavior;
    update_minimum_size();
    queue_redraw();
}

void Button::set_flat(bool flat) {
    _flat = flat;
    queue_redraw();
}

void Button::set_disabled(bool disabled) {
    if (disabled == _disabled) return;
    _disabled = disabled;
    // Forgetting the held press means its later release emits nothing, even if the button has been
    // enabled again by then.
    if (disabled) {
        _press_attempt = false;
        _pressing_inside = false;
    }
    queue_redraw();
}

void Button::set_toggle_mode(bool toggle) {
    _toggle_mode = toggle;
    // Switches off silently: toggled is not emitted.
    if (!toggle) _pressed = false;
    queue_redraw();
}

// The value is stored before the signal, so a handler reads the new state, and a handler that sets
// the same value again returns at the first test.
void Button::set_pressed(bool value) {
    if (!_toggle_mode || value == _pressed) return;
    _pressed = value;
    queue_redraw();
    toggled.emit(value);
}

void Button::set_pressed_no_signal(bool value) {
    if (!_toggle_mode) return;
    _pressed = value;
    queue_redraw();
}

// While held, a button previews what a release would do. A toggle that is on looks NORMAL with the
// pointer inside, as letting go would switch it off, and PRESSED again once the pointer slides
// out. Hover counts when no press is held.
Button::DrawMode Button::draw_mode() const {
    if (_disabled) return DrawMode::DISABLED;
    if (!_press_attempt && is_hovered()) return _pressed ? DrawMode::HOVER_PRESSED : DrawMode::HOVER;
    bool pressing = _pressed;
    if (_press_attempt) pressing = _pressed ? !_pressing_inside : _pressing_inside;
    return pressing ? DrawMode::PRESSED : DrawMode::NORMAL;
}

StyleBoxRef Button::_state_style() const {
    switch (draw_mode()) {
        case DrawMode::NORMAL: return get_theme_stylebox("normal");
        case DrawMode::HOVER: return get_theme_stylebox("hover");
        case DrawMode::PRESSED: return get_theme_stylebox("pressed");
        case DrawMode::DISABLED: return get_theme_stylebox("disabled");
        case DrawMode::HOVER_PRESSED:
            // The special box needs an override on this button; otherwise a hovered, switched-on
            // toggle looks like a pressed one.
            if (has_theme_stylebox_override("hover_pressed")) return get_theme_stylebox("hover_pressed");
            return get_theme_stylebox("pressed");
    }
    return get_theme_stylebox("normal");
}

Color Button::_state_font_color() const {
    switch (draw_mode()) {
        // Focus changes the text colour in the normal state alone; the other modes keep theirs.
        case DrawMode::NORMAL: return get_theme_color(has_focus() ? "font_focus_color" : "font_color");
        case DrawMode::HOVER: return get_theme_color("font_hover_color");
        case DrawMode::PRESSED: return get_theme_color("font_pressed_color");
        case DrawMode::HOVER_PRESSED: return get_theme_color("font_hover_pressed_color");
        case DrawMode::DISABLED: return get_theme_color("font_disabled_color");
    }
    return get_theme_color("font_color");
}

// Adds text, icon and extra content side by side and takes the tallest as height.
Vec2f Button::_get_minimum_size() const {
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    Vec2f content;
    if (!_text.empty()) {
        // Text that may be trimmed adds height but no width, which lets a layout make the button
        // narrower than its text.
        if (_overrun == OverrunBehavior::NO_TRIMMING) content.x = std::ceil(m.string_width(font, font_size, _text));
        content.y = m.metrics(font, font_size).height();
    }
    if (_icon) {
        const float gap = _text.empty() ? 0.0f : static_cast<float>(get_theme_constant("h_separation"));
        if (!_expand_icon) {
            content.x += _icon.size().x + gap;
            content.y = std::max(content.y, _icon.size().y);
        } else if (_icon.size().y > 0.0f && content.y > 0.0f) {
            // An expanding icon takes the text's height at least, so its width at that height is needed.
            content.x += std::ceil(_icon.size().x * content.y / _icon.size().y) + gap;
        }
    }
    const Vec2f extra = _extra_content_size();
    if (extra.x > 0.0f) {
        content.x += extra.x + (content.x > 0.0f ? static_cast<float>(get_theme_constant("h_separation")) : 0.0f);
    }
    content.y = std::max(content.y, extra.y);
    // The padding comes from the normal box whatever the current state, so hovering or pressing
    // does not change the minimum.
    return content + get_theme_stylebox("normal")->minimum_size();
}

void Button::_draw(Canvas& canvas) {
    const StyleBoxRef style = _state_style();
    const Rect2f whole(Vec2f(), size());
    if (!_flat && style->draws_anything()) canvas.draw_style_box(*style, whole);
    if (has_focus()) {
        const StyleBoxRef focus = get_theme_stylebox("focus");
        if (focus->draws_anything()) canvas.draw_style_box(*focus, whole);
    }
    // A flat button skips its box but still keeps the box's margins.
    Rect2f content = style->content_rect(whole);
    const Vec2f extra = _extra_content_size();
    // The position stays put, so the extra content's room is taken from the right end.
    if (extra.x > 0.0f) content.size.x -= extra.x + static_cast<float>(get_theme_constant("h_separation"));
    if (_icon) {
        Vec2f isize = _icon.size();
        // Scales to the height really available, keeping the proportions: 32x16 in a content area
        // 40 high becomes 80x40.
        if (_expand_icon && isize.y > 0.0f) isize = isize * (content.size.y / isize.y);
        const Rect2f irect(content.position.x, content.position.y + std::floor((content.size.y - isize.y) / 2.0f), isize.x,
                          isize.y);
        canvas.draw_texture_rect(_icon, irect, Color(1, 1, 1, _disabled ? 0.4 : 1.0));
        const float used = isize.x + (_text.empty() ? 0.0f : static_cast<float>(get_theme_constant("h_separation")));
        content.position.x += used;
        content.size.x -= used;
    }
    if (_text.empty()) return;
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const FontMetrics fm = m.metrics(font, font_size);
    // Centres the line, then goes down by the ascent to the baseline. With height 20 and ascent 15
    // in an area 31 high, the baseline lies 5 + 15 = 20 below the top.
    const float y = content.position.y + std::floor((content.size.y - fm.height()) / 2.0f) + fm.ascent;
    const std::string shown =
        _overrun == OverrunBehavior::TRIM_ELLIPSIS ? m.trim_with_ellipsis(font, font_size, _text, content.size.x) : _text;
    canvas.draw_string(font, Vec2f(content.position.x, y), shown, _alignment, content.size.x, font_size,
                       _state_font_color());
}

void Button::_gui_input(const InputEvent& event) {
    if (_disabled) return;
    if (event.is_primary_press()) {
        _press_attempt = true;
        _pressing_inside = true;
        queue_redraw();
        button_down.emit();
        return;
    }
    // Drops motion and releases whose press did not start on this button.
    if (!_press_attempt) return;
    if (event.type == InputEventType::MOUSE_MOTION || event.type == InputEventType::SCREEN_DRAG) {
        const bool inside = has_point(event.position);
        // Redraws just when the pointer crosses the edge; sliding back in makes the press look
        // armed again.
        if (inside != _pressing_inside) {
            _pressing_inside = inside;
            queue_redraw();
        }
        return;
    }
    if (!event.is_primary_release()) return;
    // Judged by the release position itself, so no motion event is needed before it. A cancelled
    // or outside release still emits button_up, but neither toggled nor pressed.
    const bool counts = !event.canceled && has_point(event.position);
    // Cleared before the signals go out, so handlers find the press already over.
    _press_attempt = false;
    _pressing_inside = false;
    queue_redraw();
    // Every handler below may free this button; stop as soon as it is gone.
    WeakRef<Button> self(this);
    button_up.emit();
    // Disabled is tested again because a button_up handler may have just set it.
    if (!self || !counts || _disabled) return;
    if (_toggle_mode) {
        // toggled comes before pressed, so a pressed handler already sees the new toggle state.
        _pressed = !_pressed;
        toggled.emit(_pressed);
        if (!self) return;
    }
    pressed.emit();
}

// Ends a held press without signals, so a button_down may have no button_up after it.
void Button::_release_press() {
    if (!_press_attempt) return;
    _press_attempt = false;
    _pressing_inside = false;
    queue_redraw();
}

void Button::_visibility_changed() {
    Control::_visibility_changed();
    // A release that arrives after hiding then finds no press and does not click.
    if (!is_visible()) _release_press();
}

void Button::_exit_tree() {
    // Without this, a button removed while held would still look pressed when added again.
    _release_press();
    Control::_exit_tree();
}

}  // namespace eng
