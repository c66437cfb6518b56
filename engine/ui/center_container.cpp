#include "engine/ui/center_container.h"

namespace eng {

Vector2 CenterContainer::_get_minimum_size() const {
    Vector2 out;
    for (Control* c : _sortable_children()) out = out.max(c->combined_minimum_size());
    return out;
}

void CenterContainer::_sort() {
    for (Control* c : _sortable_children()) {
        const Vector2 m = c->combined_minimum_size();
        c->set_rect(Rect2(((size() - m) / 2.0f).floor(), m));
    }
}

}  // namespace eng
