/*
 * Collapses requests for arrangement into one flag and hands the container to the scene tree,
 * which runs the sort later. Resizes, theme changes and child changes all lead to queue_sort, and
 * fit_child_in_rect turns a child's size flags into its final rectangle.
 */
#include "engine/ui/container.h"

#include <cmath>

#include "engine/ui/scene_tree.h"

namespace eng {

Container::Container(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

void Container::queue_sort() {
    if (_sort_queued) return;
    // Set even outside a tree, so _enter_tree can see that a request is pending.
    _sort_queued = true;
    if (SceneTree* t = tree()) t->_queue_sort(this);
}

void Container::_run_sort() {
    // Cleared before sorting, so a request made during _sort queues another pass instead of being
    // dropped.
    _sort_queued = false;
    WeakRef<Container> self(this);
    _sort();
    if (self) sort_children.emit();
    if (self) queue_redraw();
}

std::vector<Control*> Container::_sortable_children() const {
    std::vector<Control*> out;
    for (Node* n : children()) {
        auto* c = dynamic_cast<Control*>(n);
        if (c && c->is_visible() && !c->is_queued_for_deletion()) out.push_back(c);
    }
    return out;
}

void Container::fit_child_in_rect(Control& child, const Rect2f& rect) {
    const Vec2f min = child.combined_minimum_size();
    Rect2f r = rect;
    const int h = child.h_size_flags();
    const int v = child.v_size_flags();
    if (!(h & SIZE_FILL)) {
        r.size.x = min.x;
        if (h & SIZE_SHRINK_END) {
            // In a rect 100 wide, a child with minimum 31 moves 69 here, or floor(34.5) = 34 when
            // centred.
            r.position.x += rect.size.x - min.x;
        } else if (h & SIZE_SHRINK_CENTER) {
            r.position.x += std::floor((rect.size.x - min.x) / 2.0f);
        }
    }
    if (!(v & SIZE_FILL)) {
        r.size.y = min.y;
        if (v & SIZE_SHRINK_END) {
            r.position.y += rect.size.y - min.y;
        } else if (v & SIZE_SHRINK_CENTER) {
            r.position.y += std::floor((rect.size.y - min.y) / 2.0f);
        }
    }
    child.set_rect(r);
}

void Container::_child_layout_changed(Control* child) {
    (void)child;
    update_minimum_size();
    queue_sort();
}

void Container::_resized() {
    Control::_resized();
    queue_sort();
}

void Container::_theme_changed() {
    Control::_theme_changed();
    queue_sort();
}

void Container::_enter_tree() {
    Control::_enter_tree();
    if (_sort_queued) {
        // queue_sort would return early on the flag already set, so the pending request is
        // registered directly.
        if (SceneTree* t = tree()) t->_queue_sort(this);
    } else {
        queue_sort();
    }
}

}  // namespace eng
