/*
 * Keeps the text as UTF-8 with two byte offsets, _caret and _anchor; the selection is the span
 * between them, and equal offsets mean none. Input arrives in _gui_input, which sends keys to
 * _handle_key, typed text to _insert and presses to _move_caret or select_all. Insertions and
 * erasures end in _edited, which emits text_changed, while set_text and set_max_length change the
 * text silently. _committed remembers the last submitted or set text, so _focus_exited can tell
 * whether there is something to submit. Drawing and hit testing both read _scroll, which
 * _keep_caret_visible works out anew after a change of text or caret.
 */
#include "engine/ui/line_edit.h"

#include <cmath>

#include "engine/core/utf8.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/utf8_text.h"

namespace eng {

namespace {

// The first max_chars characters of text (all of it for 0).
std::string cut_to(std::string text, int max_chars) {
    if (max_chars <= 0) return text;
    size_t pos = 0;
    // Steps over whole characters, so the cut can't split a multi-byte one: "aéb" with a limit of
    // 2 moves pos to 1, then 3, and keeps "aé". A shorter text ends the loop early and stays
    // whole.
    for (int n = 0; n < max_chars && pos < text.size(); ++n) Utf8Text::next(text, pos);
    text.resize(pos);
    return text;
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::CLICK);
    set_default_cursor_shape(CursorShape::IBEAM);
}

// ---------------------------------------------------------------------------------------------------------
// Properties.

void LineEdit::set_text(std::string text) {
    text = cut_to(Utf8::sanitize(text), _max_length);
    // A text equal to what was typed but not yet committed still has to reach _committed, or
    // leaving the field would submit it.
    if (text == _text && text == _committed) return;
    _text = std::move(text);
    _committed = _text;
    if (_caret > _text.size()) _caret = _text.size();
    _anchor = _caret;
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_placeholder_text(std::string text) {
    if (text == _placeholder) return;
    _placeholder = std::move(text);
    queue_redraw();
}

void LineEdit::set_max_length(int characters) {
    _max_length = characters > 0 ? characters : 0;
    const std::string cut = cut_to(_text, _max_length);
    if (cut == _text) return;
    _text = cut;
    // The cut text is a prefix of the old one, so offsets inside it still hold and only those past
    // it move to the new end.
    if (_caret > _text.size()) _caret = _text.size();
    if (_anchor > _text.size()) _anchor = _text.size();
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_editable(bool editable) {
    if (editable == _editable) return;
    _editable = editable;
    queue_redraw();
}

void LineEdit::set_numeric(bool numeric, bool allow_negative, bool allow_fraction) {
    // Takes effect with the next insertion; the present text is not checked.
    _numeric = numeric;
    _allow_negative = allow_negative;
    _allow_fraction = allow_fraction;
}

void LineEdit::set_caret(size_t offset) { _move_caret(offset, false); }

std::string LineEdit::selected_text() const { return _text.substr(selection_from(), selection_to() - selection_from()); }

void LineEdit::select_all() {
    // The caret ends up at the end, so a long text scrolls there and Shift+Left shrinks the
    // selection from the right.
    _anchor = 0;
    _caret = _text.size();
    _keep_caret_visible();
    queue_redraw();
}

// ---------------------------------------------------------------------------------------------------------
// Editing.

size_t LineEdit::_previous_boundary(size_t offset) const {
    // Scans from the start and keeps the last character start below offset: in "aé", offset 3
    // gives 1 and offset 1 gives 0.
    size_t pos = 0;
    size_t last = 0;
    while (pos < offset && pos < _text.size()) {
        last = pos;
        Utf8Text::next(_text, pos);
    }
    return last;
}

// The offset must be the start of a character, since decoding begins right there.
size_t LineEdit::_next_boundary(size_t offset) const {
    if (offset >= _text.size()) return _text.size();
    size_t pos = offset;
    Utf8Text::next(_text, pos);
    return pos;
}

void LineEdit::_move_caret(size_t to, bool extend) {
    // An offset inside a character means its start.
    if (to >= _text.size()) {
        to = _text.size();
    } else {
        size_t pos = 0;
        // Ends because to lies before the end of the text, so some character reaches past it. In
        // "aé", offset 2 falls inside the second character and becomes 1.
        for (;;) {
            size_t next = pos;
            Utf8Text::next(_text, next);
            if (next > to) break;
            pos = next;
        }
        to = pos;
    }
    _caret = to;
    if (!extend) _anchor = to;
    _keep_caret_visible();
    queue_redraw();
}

// Tests whether text can still grow into a number, so "", "-" and "." pass when sign and fraction
// are allowed. "1-" and "1.2.3" fail. It needs the whole would-be text, not just the typed part,
// to judge the place of the sign and a second point.
bool LineEdit::_is_number_prefix(std::string_view text) const {
    size_t i = 0;
    if (_allow_negative && i < text.size() && text[i] == '-') ++i;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && _allow_fraction && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

void LineEdit::_insert(std::string_view typed) {
    const std::string clean = Utf8::sanitize(typed);
    // Edits a copy, so when no typed character gets through, the text and the selection stay as
    // they were and nothing is emitted.
    std::string work = _text;
    size_t at = _caret;
    if (has_selection()) {
        work.erase(selection_from(), selection_to() - selection_from());
        at = selection_from();
    }
    // Counted after the selection is taken out, so a full field still accepts a replacement.
    size_t count = Utf8Text::length(work);
    bool inserted = false;
    size_t pos = 0;
    while (pos < clean.size()) {
        const size_t start = pos;
        const char32_t c = Utf8Text::next(clean, pos);
        // One line: no control characters.
        if (c < 0x20 || c == 0x7F) continue;
        // Stops here because no later character would fit either, whereas the number filter below
        // skips single characters: "a.5" typed after "12" gives "12.5".
        if (_max_length > 0 && count >= static_cast<size_t>(_max_length)) break;
        std::string candidate = work;
        candidate.insert(at, clean, start, pos - start);
        if (_numeric && !_is_number_prefix(candidate)) continue;
        work = std::move(candidate);
        at += pos - start;
        ++count;
        inserted = true;
    }
    if (!inserted) return;
    _text = std::move(work);
    _caret = _anchor = at;
    _edited();
}

void LineEdit::_erase(size_t from, size_t to) {
    if (to <= from) return;
    _text.erase(from, to - from);
    _caret = _anchor = from;
    _edited();
}

void LineEdit::_edited() {
    _keep_caret_visible();
    queue_redraw();
    // Emitted last, when text, caret and scroll agree, so a handler sees the finished edit.
    text_changed.emit(_text);
}

void LineEdit::_commit() {
    // Set before the signal, so if a handler moves the focus away, _focus_exited finds no
    // difference and does not submit again.
    _committed = _text;
    text_submitted.emit(_text);
}

// Returns true when the key is used up, even if it changed nothing, as with Backspace in a
// read-only field; _gui_input then accepts the event.
bool LineEdit::_handle_key(const InputEvent& e) {
    if (!e.pressed) return false;
    switch (e.keycode) {
        case Key::ENTER:
        case Key::KP_ENTER:
            _commit();
            return true;
        case Key::BACKSPACE:
            if (!_editable) return true;
            if (has_selection()) {
                _erase(selection_from(), selection_to());
            } else if (_caret > 0) {
                _erase(_previous_boundary(_caret), _caret);
            }
            return true;
        case Key::DELETE:
            if (!_editable) return true;
            if (has_selection()) {
                _erase(selection_from(), selection_to());
            } else if (_caret < _text.size()) {
                _erase(_caret, _next_boundary(_caret));
            }
            return true;
        case Key::LEFT:
            // Without Shift a selection collapses to its edge instead of moving by a character:
            // with 2 to 5 selected, Left goes to 2 and Right to 5.
            if (!e.shift && has_selection()) {
                _move_caret(selection_from(), false);
            } else {
                _move_caret(_previous_boundary(_caret), e.shift);
            }
            return true;
        case Key::RIGHT:
            if (!e.shift && has_selection()) {
                _move_caret(selection_to(), false);
            } else {
                _move_caret(_next_boundary(_caret), e.shift);
            }
            return true;
        case Key::HOME: _move_caret(0, e.shift); return true;
        case Key::END: _move_caret(_text.size(), e.shift); return true;
        default: break;
    }
    if (e.ctrl && e.keycode == Key{'a'}) {
        select_all();
        return true;
    }
    return false;
}

void LineEdit::_gui_input(const InputEvent& event) {
    if (event.type == InputEventType::KEY) {
        if (_handle_key(event)) accept_event();
        return;
    }
    if (event.type == InputEventType::TEXT) {
        if (_editable) _insert(event.text);
        accept_event();
        return;
    }
    if (event.is_primary_press()) {
        SceneTree* t = tree();
        // On the press that brings the focus, placing the caret would collapse the selection that
        // select_all_on_focus asks for.
        if (_select_all_on_focus && t && t->input().is_focusing_press()) {
            select_all();
        } else {
            _move_caret(_offset_at(event.position.x), false);
        }
        accept_event();
    }
}

void LineEdit::_focus_entered() {
    if (_select_all_on_focus) select_all();
}

void LineEdit::_focus_exited() {
    deselect();
    // Only a focus the player moved away commits; a field that is hidden or freed keeps quiet.
    SceneTree* t = tree();
    if (t && t->input().is_dropping_focus()) return;
    if (_text != _committed) _commit();
}

// ---------------------------------------------------------------------------------------------------------
// Layout and drawing.

Rect2f LineEdit::_content_rect() const {
    const StyleBoxRef style = get_theme_stylebox(_editable ? "normal" : "read_only");
    return style->content_rect(Rect2f(Vec2f(), size()));
}

float LineEdit::_x_of(size_t offset) const {
    if (offset == 0) return 0.0f;
    return TextMeasure::current().string_width(get_theme_font(), get_theme_font_size(),
                                               std::string_view(_text).substr(0, offset));
}

size_t LineEdit::_offset_at(float local_x) const {
    // Converts to a position along the unscrolled text. With characters 10 wide, 14 is past the
    // first midpoint at 5 but not the second at 15, so the answer is offset 1.
    const float x = local_x - _content_rect().position.x + _scroll;
    size_t pos = 0;
    float left = 0.0f;
    while (pos < _text.size()) {
        const size_t next = _next_boundary(pos);
        const float right = _x_of(next);
        // The nearer edge of the character under x.
        if (x < (left + right) / 2.0f) return pos;
        left = right;
        pos = next;
    }
    return _text.size();
}

void LineEdit::_keep_caret_visible() {
    const float width = _content_rect().size.x;
    const float caret_w = static_cast<float>(std::max(1, get_theme_constant("caret_width")));
    if (width <= 0.0f) {
        _scroll = 0.0f;
        return;
    }
    const float cx = _x_of(_caret);
    // Leaves room for the caret itself at the right edge: with width 100, a caret 1 wide and cx
    // 150, the scroll becomes 51 and the caret is drawn at 99.
    if (cx - _scroll > width - caret_w) _scroll = cx - width + caret_w;
    if (cx < _scroll) _scroll = cx;
    // No empty room at the right while text is scrolled off at the left.
    const float total = _x_of(_text.size());
    // If that text then shrinks to 120, the scroll drops from 51 to 21. This step lowers the
    // scroll, so it can't push the caret off the right edge.
    if (total - _scroll < width - caret_w) _scroll = std::max(0.0f, total - width + caret_w);
    if (_scroll < 0.0f) _scroll = 0.0f;
}

void LineEdit::_resized() {
    Control::_resized();
    _keep_caret_visible();
}

Vec2f LineEdit::_get_minimum_size() const {
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const float chars = static_cast<float>(std::max(0, get_theme_constant("minimum_character_width")));
    const Vec2f content(std::ceil(chars * m.string_width(font, font_size, "M")), m.metrics(font, font_size).height());
    // Both boxes count whichever is in use, so switching editable leaves the minimum size alone.
    // The length of the text plays no part.
    const Vec2f normal = get_theme_stylebox("normal")->minimum_size();
    const Vec2f read_only = get_theme_stylebox("read_only")->minimum_size();
    return content + Vec2f(std::max(normal.x, read_only.x), std::max(normal.y, read_only.y));
}

void LineEdit::_draw(Canvas& canvas) {
    const Rect2f whole(Vec2f(), size());
    const StyleBoxRef style = get_theme_stylebox(_editable ? "normal" : "read_only");
    if (style->draws_anything()) canvas.draw_style_box(*style, whole);
    const bool focused = has_focus();
    if (focused) {
        const StyleBoxRef focus = get_theme_stylebox("focus");
        if (focus->draws_anything()) canvas.draw_style_box(*focus, whole);
    }
    const Rect2f content = style->content_rect(whole);
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const FontMetrics fm = m.metrics(font, font_size);
    const float top = content.position.y + std::floor((content.size.y - fm.height()) / 2.0f);
    const float x0 = content.position.x - _scroll;
    // Scrolled text starts left of the content box and can run past its right, hence the clip,
    // which the pop_clip at the end must match.
    canvas.push_clip(content);
    if (_text.empty()) {
        if (!_placeholder.empty()) {
            canvas.draw_string(font, Vec2f(content.position.x, top + fm.ascent), _placeholder, HorizontalAlignment::LEFT,
                               0.0f, font_size, get_theme_color("font_placeholder_color"));
        }
    } else {
        // Drawn before the text so that the glyphs lie on top.
        if (focused && has_selection()) {
            const float a = _x_of(selection_from());
            const float b = _x_of(selection_to());
            canvas.draw_rect(Rect2f(x0 + a, top, b - a, fm.height()), get_theme_color("selection_color"));
        }
        canvas.draw_string(font, Vec2f(x0, top + fm.ascent), _text, HorizontalAlignment::LEFT, 0.0f, font_size,
                           get_theme_color(_editable ? "font_color" : "font_uneditable_color"));
    }
    // Stands outside the text branch so that an empty field shows its caret too, over the
    // placeholder.
    if (focused && _editable) {
        const float w = static_cast<float>(std::max(1, get_theme_constant("caret_width")));
        canvas.draw_rect(Rect2f(std::floor(x0 + _x_of(_caret)), top, w, fm.height()), get_theme_color("caret_color"));
    }
    canvas.pop_clip();
}

}  // namespace eng
