/*
 * Lays out, paints and hit-tests a list of texts without child controls. panel_rect() and
 * item_rect() recompute the geometry from the theme, the texts and the control's size on each
 * call, and drawing and input both use them, so what is seen is what is hit. Input records the row
 * under a press and reports it only when the release lands on the same row. Choices and dismissals
 * both end in _close(), which hides the menu, emits closed and queues it for deletion.
 */
#include "engine/ui/popup_menu.h"

#include <cmath>

#include "engine/ui/text_measure.h"

namespace eng {

PopupMenu::PopupMenu(std::string name) : Control(std::move(name)) {
    // Filling the parent lets presses outside the panel reach this control, which is how they
    // dismiss it.
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT, PresetResizeMode::KEEP_SIZE);
    set_z_index(POPUP_Z_INDEX);
}

void PopupMenu::set_items(std::vector<std::string> items) {
    _items = std::move(items);
    queue_redraw();
}

void PopupMenu::set_panel_origin(const Vec2f& origin, float min_width) {
    _origin = origin;
    _min_width = min_width;
    queue_redraw();
}

float PopupMenu::_item_height() const {
    const FontMetrics fm = TextMeasure::current().metrics(get_theme_font(), get_theme_font_size());
    // With a font height of 16, a hover box minimum of 8 and a separation of 4, each row is 28
    // high.
    return fm.height() + get_theme_stylebox("hover")->minimum_size().y + static_cast<float>(get_theme_constant("v_separation"));
}

Rect2f PopupMenu::panel_rect() const {
    TextMeasure& m = TextMeasure::current();
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const StyleBoxRef panel = get_theme_stylebox("panel");
    const StyleBoxRef hover = get_theme_stylebox("hover");
    float width = 0.0f;
    // Rounding up keeps a fractional text width from exceeding the room it is given.
    for (const std::string& s : _items) width = std::max(width, std::ceil(m.string_width(font, font_size, s)));
    width += hover->minimum_size().x + panel->minimum_size().x;
    width = std::max(width, _min_width);
    const float height = _item_height() * static_cast<float>(_items.size()) + panel->minimum_size().y;
    // With a control 600 high and a panel 200 high, an origin at y 500 moves to 300. If there is
    // no room above either, y stays as given.
    Vec2f origin = _origin;
    // Keep the panel on screen: above the point when it would run off the bottom.
    if (origin.y + height > size().y && origin.y - height >= 0.0f) origin.y -= height;
    // The panel shifts left to fit, but not past 0, so one wider than the control starts at the
    // left edge and runs off the right.
    if (origin.x + width > size().x) origin.x = std::max(0.0f, size().x - width);
    return Rect2f(origin, Vec2f(width, height));
}

Rect2f PopupMenu::item_rect(int index) const {
    const Rect2f panel = panel_rect();
    const Rect2f inner = get_theme_stylebox("panel")->content_rect(panel);
    const float h = _item_height();
    return Rect2f(inner.position.x, inner.position.y + h * static_cast<float>(index), inner.size.x, h);
}

int PopupMenu::_index_at(const Vec2f& local) const {
    for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
        if (item_rect(i).has_point(local)) return i;
    }
    // Points on the panel's margins or outside it belong to no row.
    return -1;
}

void PopupMenu::_draw(Canvas& canvas) {
    const Rect2f panel = panel_rect();
    canvas.draw_style_box(*get_theme_stylebox("panel"), panel);
    const Font font = get_theme_font();
    const int font_size = get_theme_font_size();
    const StyleBoxRef hover = get_theme_stylebox("hover");
    const FontMetrics fm = TextMeasure::current().metrics(font, font_size);
    for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
        const Rect2f r = item_rect(i);
        if (i == _hover) canvas.draw_style_box(*hover, r);
        const Rect2f text = hover->content_rect(r);
        // The string is placed by its baseline, so the ascent is added to the top of the text
        // area.
        canvas.draw_string(font, Vec2f(text.position.x, text.position.y + fm.ascent), _items[static_cast<size_t>(i)],
                           HorizontalAlignment::LEFT, text.size.x, font_size,
                           get_theme_color(i == _hover ? "font_hover_color" : "font_color"));
    }
}

void PopupMenu::_close() {
    // Closing happens once, even if a handler of closed leads back here.
    if (_closing) return;
    _closing = true;
    hide();
    // A handler of closed may destroy the menu; the weak reference shows whether it still exists
    // before it is touched again.
    WeakRef<PopupMenu> self(this);
    closed.emit();
    if (self) queue_free();
}

void PopupMenu::_gui_input(const InputEvent& event) {
    // Accepted before any check, so the event counts as handled even while the menu is closing.
    accept_event();
    if (_closing) return;
    if (event.type == InputEventType::MOUSE_MOTION) {
        const int h = _index_at(event.position);
        if (h != _hover) {
            _hover = h;
            queue_redraw();
        }
        return;
    }
    if (event.is_primary_press()) {
        if (!panel_rect().has_point(event.position)) {
            _close();
            return;
        }
        _pressed = _index_at(event.position);
        return;
    }
    if (event.is_primary_release()) {
        const int at = _index_at(event.position);
        const int chosen = _pressed;
        // Cleared before the checks, so a release that chooses nothing cannot leave an old press
        // to pair with a later one.
        _pressed = -1;
        // Pressing row 2 and releasing on row 3 chooses nothing, and the menu stays open.
        if (event.canceled || chosen < 0 || at != chosen) return;
        WeakRef<PopupMenu> self(this);
        index_pressed.emit(chosen);
        // The choice is emitted before closed, and its handler may already have destroyed the
        // menu.
        if (self) _close();
        return;
    }
    if (event.type == InputEventType::MOUSE_BUTTON && event.pressed && !panel_rect().has_point(event.position)) {
        _close();  // other buttons outside dismiss too
    }
}

}  // namespace eng
