// A list of choices shown over everything: it covers the viewport, draws its items in a panel at a given
// place, and closes on a choice or on a press outside the panel. Theme items: panel, hover, font_color,
// font_hover_color, v_separation.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace eng {

class PopupMenu : public Control {
public:
    static constexpr int POPUP_Z_INDEX = 4096;

    explicit PopupMenu(std::string name = {});
    const char* class_name() const override { return "PopupMenu"; }
    const char* theme_type() const override { return "PopupMenu"; }

    void set_items(std::vector<std::string> items);
    const std::vector<std::string>& items() const { return _items; }
    // Places the panel with its top-left at the point (viewport coordinates), at least min_width wide.
    void set_panel_origin(const Vec2f& origin, float min_width);
    Rect2f panel_rect() const;
    Rect2f item_rect(int index) const;

    Signal<int> index_pressed;
    // After a choice or a dismissal; the menu frees itself right after.
    Signal<> closed;

protected:
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;

private:
    int _index_at(const Vec2f& local) const;
    float _item_height() const;
    void _close();

    std::vector<std::string> _items;
    Vec2f _origin;
    float _min_width = 0.0f;
    int _hover = -1;
    int _pressed = -1;
    bool _closing = false;
};

}  // namespace eng
