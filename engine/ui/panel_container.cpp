/*
 * Measuring, placing and painting all use the same "panel" style box, so they must keep reading
 * the same theme item. The minimum size is the children's largest need plus the box's own minimum,
 * and sorting gives every child the same inner rectangle, so several children share one area
 * instead of being stacked.
 */
#include "engine/ui/panel_container.h"

#include "engine/ui/size_math.h"

namespace eng {

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) { set_mouse_filter(MouseFilter::STOP); }

Vec2f PanelContainer::_get_minimum_size() const {
    Vec2f inner;
    for (Control* c : _sortable_children()) inner = max_each(inner, c->combined_minimum_size());
    return inner + get_theme_stylebox("panel")->minimum_size();
}

void PanelContainer::_sort() {
    const Rect2f inner = get_theme_stylebox("panel")->content_rect(Rect2f(Vec2f(), size()));
    for (Control* c : _sortable_children()) fit_child_in_rect(*c, inner);
}

void PanelContainer::_draw(Canvas& canvas) {
    const StyleBoxRef style = get_theme_stylebox("panel");
    if (style->draws_anything()) canvas.draw_style_box(*style, Rect2f(Vec2f(), size()));
}

}  // namespace eng
