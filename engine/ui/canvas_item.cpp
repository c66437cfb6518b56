/*
 * Keeps an item's visibility, tint, order and recorded drawing, and tells the scene tree when a
 * frame is due. Setters return early on an unchanged value. Canvas changes raise a serial and mark
 * the tree, while a queued redraw only sets a flag that update_draw_list later uses to record
 * anew. Walks towards the top go through parent_item, so they end at the same canvas boundary.
 */
#include "engine/ui/canvas_item.h"

#include <algorithm>

#include "engine/ui/scene_tree.h"

namespace eng {

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)) {}

void CanvasItem::set_visible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // The virtual hook and the signal handlers may destroy this item, so the weak reference is
    // tested after each before members are used again.
    WeakRef<CanvasItem> self(this);
    notify_canvas_changed();
    _visibility_changed();
    if (!self) return;
    visibility_changed.emit();
    if (!self) return;
    if (!visible && tree()) tree()->_visibility_changed();
}

bool CanvasItem::is_visible_in_tree() const {
    if (!is_inside_tree()) return false;
    for (const CanvasItem* c = this; c; c = c->parent_item()) {
        if (!c->_visible) return false;
    }
    return true;
}

void CanvasItem::set_modulate(const Color& color) {
    if (color == _modulate) return;
    _modulate = color;
    notify_canvas_changed();
}

void CanvasItem::set_self_modulate(const Color& color) {
    if (color == _self_modulate) return;
    _self_modulate = color;
    notify_canvas_changed();
}

Color CanvasItem::inherited_modulate() const {
    Color out = _modulate;
    for (const CanvasItem* c = parent_item(); c; c = c->parent_item()) out = c->_modulate * out;
    return out;
}

void CanvasItem::set_z_index(int z) {
    if (z == _z_index) return;
    _z_index = z;
    notify_canvas_changed();
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D out = get_transform();
    // Ancestors multiply from the left: parent P and grandparent G give G * P * own.
    for (const CanvasItem* c = parent_item(); c; c = c->parent_item()) out = c->get_transform() * out;
    return out;
}

CanvasItem* CanvasItem::parent_item() const {
    for (Node* p = parent(); p; p = p->parent()) {
        // Tested before the cast, so a canvas item that starts its own canvas is not returned
        // either.
        if (p->starts_own_canvas()) return nullptr;
        if (auto* ci = dynamic_cast<CanvasItem*>(p)) return ci;
    }
    return nullptr;
}

std::vector<Node*> CanvasItem::children_in_draw_order(const Node& parent) {
    std::vector<Node*> out = parent.children();
    // Sorts a copy; nodes that are not canvas items count as z 0, between negative and positive
    // items.
    std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        const auto* ca = dynamic_cast<const CanvasItem*>(a);
        const auto* cb = dynamic_cast<const CanvasItem*>(b);
        return (ca ? ca->_z_index : 0) < (cb ? cb->_z_index : 0);
    });
    return out;
}

void CanvasItem::queue_redraw() {
    _redraw_queued = true;
    if (SceneTree* t = tree()) t->_mark_redraw();
}

void CanvasItem::set_draw_callback(std::function<void(Canvas&)> callback) {
    _draw_callback = std::move(callback);
    queue_redraw();
}

const DrawList& CanvasItem::update_draw_list() {
    if (!_redraw_queued) return _draw_list;
    // Cleared before drawing, so a redraw queued from inside _draw stays pending for the next
    // pass.
    _redraw_queued = false;
    ++_draw_serial;
    _draw_list.clear();
    WeakRef<CanvasItem> self(this);
    _draw(_draw_list);
    if (self && _draw_callback) {
        // A copy, so a callback that replaces itself finishes safely.
        std::function<void(Canvas&)> callback = _draw_callback;
        callback(_draw_list);
    }
    return _draw_list;
}

void CanvasItem::notify_canvas_changed() {
    ++_canvas_serial;
    if (SceneTree* t = tree()) t->_mark_redraw();
}

void CanvasItem::notify_picture_changed() {
    // Neither serial is raised, since the item's placement and recording are unchanged.
    if (SceneTree* t = tree()) t->_mark_redraw();
}

void CanvasItem::_enter_tree() {
    Node::_enter_tree();
    notify_canvas_changed();
}

}  // namespace eng
