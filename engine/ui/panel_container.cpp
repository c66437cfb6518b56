#include "engine/ui/panel_container.h"

namespace eng {

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) { set_mouse_filter(MouseFilter::STOP); }

Vector2 PanelContainer::_get_minimum_size() const {
    Vector2 inner;
    for (Control* c : _sortable_children()) inner = inner.max(c->combined_minimum_size());
    return inner + get_theme_stylebox("panel")->minimum_size();
}

void PanelContainer::_sort() {
    const Rect2 inner = get_theme_stylebox("panel")->content_rect(Rect2(Vector2(), size()));
    for (Control* c : _sortable_children()) fit_child_in_rect(*c, inner);
}

void PanelContainer::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("panel");
    if (style->draws_anything()) canvas.draw_style_box(*style, Rect2(Vector2(), size()));
}

}  // namespace eng
