// A pressable control: text and an optional icon on a style box per state (normal, hover, pressed,
// hover_pressed, disabled) with the "focus" box drawn over it while the button has the keyboard focus,
// font colours per state, disabled, toggle mode. A press counts when the left button or a touch is
// released over the button after pressing it; a cancelled press never counts. Buttons take the focus
// when pressed unless their focus mode is NONE.
#pragma once

#include <string>

#include "engine/ui/control.h"
#include "engine/ui/texture.h"

namespace eng {

class Button : public Control {
public:
    enum class DrawMode { NORMAL, PRESSED, HOVER, DISABLED, HOVER_PRESSED };
    // With TRIM_ELLIPSIS the text does not count toward the minimum width and is cut with "…" to fit.
    enum class OverrunBehavior { NO_TRIMMING, TRIM_ELLIPSIS };

    explicit Button(std::string name = {}, std::string text = {});
    const char* class_name() const override { return "Button"; }
    const char* theme_type() const override { return "Button"; }

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    const Texture& icon() const { return _icon; }
    void set_icon(Texture icon);
    // The icon is scaled to the content height (keeping its aspect) instead of its own size.
    bool expand_icon() const { return _expand_icon; }
    void set_expand_icon(bool expand);
    HorizontalAlignment alignment() const { return _alignment; }
    void set_alignment(HorizontalAlignment a);
    OverrunBehavior text_overrun_behavior() const { return _overrun; }
    void set_text_overrun_behavior(OverrunBehavior behavior);
    // Flat buttons draw no style box.
    bool is_flat() const { return _flat; }
    void set_flat(bool flat);

    bool is_disabled() const { return _disabled; }
    void set_disabled(bool disabled);
    bool is_toggle_mode() const { return _toggle_mode; }
    void set_toggle_mode(bool toggle);
    // The toggled state; set_pressed emits toggled when it changes, set_pressed_no_signal does not.
    bool is_pressed() const { return _pressed; }
    void set_pressed(bool pressed);
    void set_pressed_no_signal(bool pressed);
    // Whether a press is being held on the button right now.
    bool is_press_held() const { return _press_attempt; }

    DrawMode draw_mode() const;

    // Emitted in this order on a completed press: toggled (toggle mode only), then pressed.
    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    void set_font_size(int size) { add_theme_font_size_override("font_size", size); }

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;
    void _mouse_entered() override { queue_redraw(); }
    void _mouse_exited() override { queue_redraw(); }
    void _visibility_changed() override;
    void _exit_tree() override;

    // The style box and font colour of the current state, and the area for the content.
    StyleBoxRef _state_style() const;
    Color _state_font_color() const;
    // Extra room subclasses draw beside the text (check switch, drop-down arrow).
    virtual Vec2f _extra_content_size() const { return Vec2f(); }

private:
    void _release_press();

    std::string _text;
    Texture _icon;
    bool _expand_icon = false;
    HorizontalAlignment _alignment = HorizontalAlignment::CENTER;
    OverrunBehavior _overrun = OverrunBehavior::NO_TRIMMING;
    bool _flat = false;
    bool _disabled = false;
    bool _toggle_mode = false;
    bool _pressed = false;
    bool _press_attempt = false;
    bool _pressing_inside = false;
};

}  // namespace eng
