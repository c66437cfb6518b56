// A one-line text field: typed text goes in at the caret (replacing a selection), the arrow keys, Home
// and End move the caret (with Shift they select), Backspace and Delete erase, Ctrl+A selects all. Enter
// commits the text, and so does moving the focus away after an edit. A placeholder shows while the text
// is empty; a maximum length and a number filter limit what typing can insert. Positions are byte
// offsets into the UTF-8 text, always on character boundaries. Theme items: normal, focus and read_only
// style boxes, font, font_size, font_color, font_placeholder_color, font_uneditable_color, caret_color,
// selection_color, caret_width and minimum_character_width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ui/control.h"

namespace eng {

class LineEdit : public Control {
public:
    explicit LineEdit(std::string name = {});
    const char* class_name() const override { return "LineEdit"; }
    const char* theme_type() const override { return "LineEdit"; }

    // Text. set_text cuts the text to the maximum length, keeps the caret inside it and emits nothing.
    const std::string& text() const { return _text; }
    void set_text(std::string text);
    const std::string& placeholder_text() const { return _placeholder; }
    void set_placeholder_text(std::string text);
    // In characters; 0 = no limit. A shorter limit cuts the text.
    int max_length() const { return _max_length; }
    void set_max_length(int characters);
    bool is_editable() const { return _editable; }
    void set_editable(bool editable);
    // Number filter: typing keeps only what leaves a number being written (digits, a leading minus sign
    // and one decimal point where allowed).
    bool is_numeric() const { return _numeric; }
    void set_numeric(bool numeric, bool allow_negative = true, bool allow_fraction = true);
    // Taking the focus selects the whole text (typing then replaces it).
    bool select_all_on_focus() const { return _select_all_on_focus; }
    void set_select_all_on_focus(bool on) { _select_all_on_focus = on; }

    // Caret and selection.
    size_t caret() const { return _caret; }
    void set_caret(size_t offset);
    bool has_selection() const { return _anchor != _caret; }
    size_t selection_from() const { return _anchor < _caret ? _anchor : _caret; }
    size_t selection_to() const { return _anchor < _caret ? _caret : _anchor; }
    std::string selected_text() const;
    void select_all();
    void deselect() { _anchor = _caret; queue_redraw(); }

    // Every change made by typing or editing keys.
    Signal<const std::string&> text_changed;
    // Enter, or the focus moved away by the player after an edit.
    Signal<const std::string&> text_submitted;

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;
    void _resized() override;
    void _focus_entered() override;
    void _focus_exited() override;
    bool _wants_text_input() const override { return _editable; }

private:
    bool _handle_key(const InputEvent& event);
    void _insert(std::string_view typed);
    void _erase(size_t from, size_t to);
    void _move_caret(size_t to, bool extend);
    bool _is_number_prefix(std::string_view text) const;
    size_t _previous_boundary(size_t offset) const;
    size_t _next_boundary(size_t offset) const;
    Rect2f _content_rect() const;
    float _x_of(size_t offset) const;
    size_t _offset_at(float local_x) const;
    void _keep_caret_visible();
    void _edited();
    void _commit();

    std::string _text;
    std::string _placeholder;
    std::string _committed;  // the text at the last commit or set_text
    int _max_length = 0;
    bool _editable = true;
    bool _numeric = false;
    bool _allow_negative = true;
    bool _allow_fraction = true;
    bool _select_all_on_focus = false;
    size_t _caret = 0;
    size_t _anchor = 0;  // the other end of the selection
    float _scroll = 0.0f;
};

}  // namespace eng
