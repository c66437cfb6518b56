// Base of the layout containers: listens to its child controls (minimum size, visibility, size flags,
// order) and re-arranges them once per frame in the tree's layout step.
#pragma once

#include <vector>

#include "engine/ui/control.h"

namespace eng {

class Container : public Control {
public:
    explicit Container(std::string name = {});
    const char* class_name() const override { return "Container"; }
    const char* theme_type() const override { return "Container"; }

    // Asks for one arrangement at the next layout step (several requests in a frame give one).
    void queue_sort();
    bool is_sort_queued() const { return _sort_queued; }
    // Emitted after each arrangement.
    Signal<> sort_children;

    // Places child in rect according to its size flags: FILL takes the rect along an axis, otherwise the
    // child keeps its minimum size at the start, centre (floored) or end.
    static void fit_child_in_rect(Control& child, const Rect2f& rect);

protected:
    // Arranges the children (size is final when this runs).
    virtual void _sort() {}
    // The visible child controls the container lays out, in child order.
    std::vector<Control*> _sortable_children() const;

    void _child_layout_changed(Control* child) override;
    void _resized() override;
    void _theme_changed() override;
    void _enter_tree() override;

private:
    friend class SceneTree;
    void _run_sort();

    bool _sort_queued = false;
};

}  // namespace eng
