/*
 * Gives each sortable child its combined minimum size, centred, and takes the per-axis maximum of
 * those sizes as the container's own minimum.
 */
#include "engine/ui/center_container.h"

#include "engine/ui/size_math.h"

namespace eng {

Vec2f CenterContainer::_get_minimum_size() const {
    Vec2f out;
    for (Control* c : _sortable_children()) out = max_each(out, c->combined_minimum_size());
    return out;
}

void CenterContainer::_sort() {
    for (Control* c : _sortable_children()) {
        const Vec2f m = c->combined_minimum_size();
        c->set_rect(Rect2f(floor_each((size() - m) / 2.0f), m));
    }
}

}  // namespace eng
