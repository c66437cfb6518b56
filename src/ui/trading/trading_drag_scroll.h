// Drag scrolling and offset keeping for one scroll area that the run view builds again at every rebuild
// (the buy market, the stall table, the owned-items strip, the owned-stone strip). A press anywhere on
// the bound content except on buttons (unless they are asked for) is tracked; once it has travelled the threshold along the scroll axis, at least as far as
// across it, each further move scrolls by its own step and is taken from the controls below. The
// remembered offset outlives the area: it is captured before a rebuild and set again on the new area at
// once, at the end of the frame and one frame later, limited to the scroll range by then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/input_event.h"

namespace eng {
class Control;
class Node;
class ScrollContainer;
}  // namespace eng

namespace lm {

class TradingDragScroll {
public:
    enum class Axis { HORIZONTAL, VERTICAL };

    static constexpr float DRAG_THRESHOLD = 8.0f;

    struct Options {
        Axis axis = Axis::HORIZONTAL;
        // The area's node name, looked up when the offset is captured; empty: only drags are remembered.
        std::string area_name;
        // Taps are ignored this long after a drag that scrolled ends (0: never).
        int64_t tap_suppress_msec = 0;
        // Every scrolling step also starts the tap suppression, not only the release.
        bool suppress_taps_on_step = false;
        // Nodes whose inside is not bound (the node itself still is).
        std::function<bool(const eng::Node&)> skip_inside;
        // Buttons are bound too: a drag may start on one, and its release then presses nothing.
        bool bind_buttons = false;
    };

    explicit TradingDragScroll(Options options);
    TradingDragScroll(const TradingDragScroll&) = delete;
    TradingDragScroll& operator=(const TradingDragScroll&) = delete;

    const Options& options() const { return _options; }

    // ---- Offset keeping ----------------------------------------------------------------------------
    int64_t remembered_offset() const { return _offset; }
    void set_remembered_offset(int64_t offset) { _offset = offset < 0 ? 0 : offset; }
    bool restore_pending() const { return _restore_pending; }
    // Before a rebuild: reads the offset of the area named in the options below root (none: 0). A
    // fresh area reads 0 until laid out, so while a restore is pending a 0 keeps the remembered offset.
    void capture(const eng::Node* root);
    // Right after the area was filled: sets the remembered offset again now, at the end of the frame
    // and one frame later (then limited to the scroll range, and the pending flag cleared). Nothing for
    // no area or an offset of 0.
    void restore(eng::ScrollContainer* area);
    // The offset back to 0; with clear_pending also the restore flag.
    void forget_offset(bool clear_pending);
    // Routing: offset, flags, drag and tap suppression all start over.
    void reset();

    // ---- Binding -----------------------------------------------------------------------------------
    // Routes the pointer input of element and its subtree to the drag of area; buttons and what they
    // hold are left out, and the inside of nodes the options skip.
    void bind(eng::Control* element, eng::ScrollContainer* area);
    // The pointer handler one bound control runs for an event it receives.
    void handle_event(const eng::InputEvent& event, eng::Control& receiver, eng::ScrollContainer* area);

    // ---- Drag steps --------------------------------------------------------------------------------
    // Positions are in viewport space; step is the move along the axis since the previous event.
    void begin(eng::Vec2f position, eng::ScrollContainer* area = nullptr);
    // True when the step scrolled the area (the event is then the drag's).
    bool update(eng::ScrollContainer* area, eng::Vec2f position, float step);
    // True when the release ended a drag that scrolled.
    bool end(eng::ScrollContainer* area);
    bool dragging() const { return _dragging; }
    bool drag_started() const { return _started; }
    // Within the tap suppression window of the last drag.
    bool should_ignore_tap() const;

    // The largest offset along the axis: the content's extent (its laid-out size or its children's
    // minimum, whichever is larger) less the visible extent, rounded up, at least 0.
    int64_t max_offset(const eng::ScrollContainer& area) const;
    int64_t area_offset(const eng::ScrollContainer& area) const;
    void set_area_offset(eng::ScrollContainer& area, int64_t offset) const;

private:
    float _along(eng::Vec2f v) const { return _options.axis == Axis::HORIZONTAL ? v.x : v.y; }
    float _across(eng::Vec2f v) const { return _options.axis == Axis::HORIZONTAL ? v.y : v.x; }
    void _suppress_taps();
    void _finish_restore_next_frame(eng::ScrollContainer& area);

    Options _options;
    int64_t _offset = 0;
    bool _restore_pending = false;
    bool _dragging = false;
    bool _started = false;
    eng::Vec2f _start_pos;
    eng::Vec2f _last_pos;
    // The area the tracked press began on: a press on an area a rebuild replaced moves nothing new.
    eng::WeakRef<eng::ScrollContainer> _drag_area;
    int64_t _ignore_tap_until_msec = 0;
    // Expires with this object; the restore's later steps hold it weakly.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace lm
