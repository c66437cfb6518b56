// Base of everything the scene tree draws: visibility, modulate (inherited) and self-modulate, z order
// among siblings, a local transform, and retained drawing. An item records its drawing calls into a
// DrawList when a redraw was queued (at most once per frame) and the tree replays the recordings.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/node.h"

namespace eng {

class CanvasItem : public Node {
public:
    explicit CanvasItem(std::string name = {});
    const char* class_name() const override { return "CanvasItem"; }

    // Visibility.
    bool is_visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and every canvas item above it, and inside a tree.
    bool is_visible_in_tree() const;
    Signal<> visibility_changed;

    // Tint. modulate applies to this item and its descendants, self_modulate to this item's own drawing.
    const Color& modulate() const { return _modulate; }
    void set_modulate(const Color& color);
    const Color& self_modulate() const { return _self_modulate; }
    void set_self_modulate(const Color& color);
    // Product of the modulates from the top of the canvas down to this item (self_modulate excluded).
    Color inherited_modulate() const;

    // Drawing order among siblings: higher z draws later (on top) and is hit first; equal z keeps
    // child order.
    int z_index() const { return _z_index; }
    void set_z_index(int z);

    // A node's children from first drawn to last: by z_index, equal z in child order.
    static std::vector<Node*> children_in_draw_order(const Node& parent);

    // Placement relative to the parent item; plain nodes between two items pass the transform through.
    virtual Transform2D get_transform() const { return Transform2D(); }
    Transform2D get_global_transform() const;
    // The nearest canvas item above this one on the same canvas (nullptr at the top).
    CanvasItem* parent_item() const;

    // Retained drawing. queue_redraw asks for _draw and the draw callback to run again at the next drawing
    // pass; several requests in one frame give one run.
    void queue_redraw();
    bool is_redraw_queued() const { return _redraw_queued; }
    void set_draw_callback(std::function<void(Canvas&)> callback);
    // Runs the pending redraw now (the tree's drawing pass calls it) and answers the recording.
    const DrawList& update_draw_list();
    const DrawList& draw_list() const { return _draw_list; }

    // Tells the tree that what is on screen changed without a redraw of this item's own recording
    // (movement, order, tint).
    void notify_canvas_changed();
    // Tells the tree that a picture this item shows changed in place (Texture::set_image): the next frame
    // looks again and draws only the part the picture says changed.
    void notify_picture_changed();

    // Raised by every notify_canvas_changed and by every new recording: the screen renderer compares them
    // with the last drawn frame to find what to draw again.
    uint64_t canvas_serial() const { return _canvas_serial; }
    uint64_t draw_serial() const { return _draw_serial; }

protected:
    // The item's own drawing, in local coordinates; runs before the draw callback.
    virtual void _draw(Canvas& canvas) { (void)canvas; }
    virtual void _visibility_changed() {}
    void _enter_tree() override;
    void _on_queued_for_deletion() override { hide(); }
    // Drawn in another order now: what it covers is drawn again.
    void _moved_among_siblings() override { notify_canvas_changed(); }

private:
    bool _visible = true;
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
    int _z_index = 0;
    bool _redraw_queued = true;
    uint64_t _canvas_serial = 0;
    uint64_t _draw_serial = 0;
    std::function<void(Canvas&)> _draw_callback;
    DrawList _draw_list;
};

}  // namespace eng
