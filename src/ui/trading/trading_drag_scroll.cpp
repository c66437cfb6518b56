/*
 * Turns pointer events on bound controls into scroll offsets, and carries the last offset over to
 * the area that replaces the old one. bind connects a control tree to handle_event, which sorts
 * the events into begin, update and end. Both jobs meet in _offset: a scrolling update writes it,
 * capture reads it from the live area, and restore puts it back in three passes. So capture has to
 * run while the old area can still be found, and restore once the new one is filled. The later
 * passes hold the area and _life weakly, so either may be gone when they run.
 */
#include "ui/trading/trading_drag_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/scroll_container.h"

namespace lm {

namespace {

// A node outside a tree has no scheduler to offer, so the main one serves; restore can therefore
// also be called on an area that has not been added yet.
eng::Scheduler& scheduler_of(const eng::Node& node) {
    return node.tree() ? node.tree()->scheduler() : eng::Scheduler::main();
}

}  // namespace

TradingDragScroll::TradingDragScroll(Options options) : _options(std::move(options)) {}

// ---- Offset keeping --------------------------------------------------------------------------------------

int64_t TradingDragScroll::area_offset(const eng::ScrollContainer& area) const {
    return _options.axis == Axis::HORIZONTAL ? area.h_scroll() : area.v_scroll();
}

// Only the range of an int is enforced here, not the scroll range. restore depends on that,
// because a fresh area may not know its full range yet; callers that need the limit apply
// max_offset first.
void TradingDragScroll::set_area_offset(eng::ScrollContainer& area, int64_t offset) const {
    const int value = static_cast<int>(eng::clampi(offset, 0, INT32_MAX));
    if (_options.axis == Axis::HORIZONTAL) {
        area.set_h_scroll(value);
    } else {
        area.set_v_scroll(value);
    }
}

// Example: a child 900 long in an area 300 long gives 600, and a content of 900.4 gives 601, so
// that the last fraction can still be reached.
int64_t TradingDragScroll::max_offset(const eng::ScrollContainer& area) const {
    double content = _along(area.content_size());
    for (eng::Node* child : area.children()) {
        const auto* control = dynamic_cast<const eng::Control*>(child);
        // Hidden children and those about to be freed take no room, and counting them would let
        // the area scroll past its real content.
        if (!control || !control->is_visible() || control->is_queued_for_deletion()) continue;
        content = std::max({content, static_cast<double>(_along(control->size())),
                            static_cast<double>(_along(control->combined_minimum_size()))});
    }
    double visible = std::max(0.0, static_cast<double>(_along(area.size())));
    const double page = _along(area.page_size());
    // A page shorter than the content replaces the area's own size: content 900, area 300 and page
    // 280 give 620. A page of 0, or one that holds all the content, leaves the area's size in use.
    if (page > 0.0 && page < content) visible = page;
    return std::max<int64_t>(0, eng::to_int64_saturating(std::ceil(content - visible)));
}

void TradingDragScroll::capture(const eng::Node* root) {
    const eng::Node* found = nullptr;
    if (root && !_options.area_name.empty()) {
        // Areas being freed keep a "__freeing_" name, so only the live one answers.
        found = root->find_by_name(_options.area_name, [](const eng::Node& n) { return n.is_queued_for_deletion(); });
    }
    const auto* area = dynamic_cast<const eng::ScrollContainer*>(found);
    // Without a root the offset is dropped even while a restore is pending, unlike the case of a
    // missing area below.
    if (!root) {
        _offset = 0;
        return;
    }
    if (!area || area->is_queued_for_deletion()) {
        if (!_restore_pending) _offset = 0;
        return;
    }
    const int64_t now = area_offset(*area);
    // With 240 remembered and a restore pending, a reading of 0 leaves 240 and a reading of 90
    // replaces it. With nothing pending, 0 is a real position and is taken.
    if (now > 0 || !_restore_pending) _offset = now;
}

void TradingDragScroll::restore(eng::ScrollContainer* area) {
    if (!area || _offset <= 0) return;
    // Raised before the first pass, so that a capture arriving before the last pass does not take
    // the fresh area's 0 for the user's position.
    _restore_pending = true;
    set_area_offset(*area, _offset);
    eng::WeakRef<eng::ScrollContainer> ref(area);
    std::weak_ptr<int> life = _life;
    scheduler_of(*area).call_deferred(*area, [this, ref, life] {
        eng::ScrollContainer* now = eng::alive(ref);
        if (life.expired() || !now) return;
        // _offset is read when this pass runs, not when restore was called, so a drag made in
        // between is kept rather than undone.
        set_area_offset(*now, _offset);
        _finish_restore_next_frame(*now);
    });
}

void TradingDragScroll::_finish_restore_next_frame(eng::ScrollContainer& area) {
    // A static coroutine with value parameters: the weak references are copied into its frame and
    // survive the suspension. Captures of a lambda coroutine would die with the lambda object.
    struct Step {
        static eng::Task<> run(eng::Scheduler& scheduler, TradingDragScroll* self, std::weak_ptr<int> life,
                               eng::WeakRef<eng::ScrollContainer> ref) {
            co_await scheduler.next_frame();
            eng::ScrollContainer* now = eng::alive(ref);
            // A later rebuild freed the area: its own restore finishes the job.
            if (life.expired() || !now) co_return;
            // With 500 remembered and a range that now ends at 320, the area goes to 320 while
            // _offset itself stays 500.
            self->set_area_offset(*now, std::min(self->_offset, self->max_offset(*now)));
            self->_restore_pending = false;
        }
    };
    eng::Scheduler& scheduler = scheduler_of(area);
    scheduler.spawn(Step::run(scheduler, this, _life, eng::WeakRef<eng::ScrollContainer>(&area)));
}

// Passes that restore has already queued are not cancelled; they read _offset when they run and
// then set the area to 0.
void TradingDragScroll::forget_offset(bool clear_pending) {
    _offset = 0;
    if (clear_pending) _restore_pending = false;
}

void TradingDragScroll::reset() {
    _offset = 0;
    _restore_pending = false;
    _dragging = false;
    _started = false;
    _start_pos = eng::Vec2f();
    _last_pos = eng::Vec2f();
    _drag_area.reset();
    _ignore_tap_until_msec = 0;
}

// ---- Binding ---------------------------------------------------------------------------------------------

void TradingDragScroll::bind(eng::Control* element, eng::ScrollContainer* area) {
    if (!element || !area) return;
    if (!_options.bind_buttons && dynamic_cast<eng::Button*>(element)) return;
    eng::WeakRef<eng::ScrollContainer> ref(area);
    std::weak_ptr<int> life = _life;
    eng::Control* receiver = element;
    element->gui_input.connect(*element, [this, ref, life, receiver](const eng::InputEvent& event) {
        if (life.expired()) return;
        handle_event(event, *receiver, eng::alive(ref));
    });
    if (_options.skip_inside && _options.skip_inside(*element)) return;
    // A child that is not a Control becomes null in the cast and ends the recursion, so controls
    // below such a node stay unbound.
    for (eng::Node* child : element->children()) bind(dynamic_cast<eng::Control*>(child), area);
}

void TradingDragScroll::handle_event(const eng::InputEvent& event, eng::Control& receiver, eng::ScrollContainer* area) {
    if (!area) return;
    // A press on the area's own scroll bar belongs to the bar.
    if (event.type == eng::InputEventType::MOUSE_BUTTON || event.type == eng::InputEventType::SCREEN_TOUCH) {
        const auto* bar_owner = dynamic_cast<const eng::ScrollContainer*>(&receiver);
        // Only presses are turned away here. A release over the bar still goes through, so a drag
        // that ends there is closed properly.
        if (event.pressed && bar_owner && !bar_owner->viewport_rect().has_point(event.position)) return;
    }
    switch (event.type) {
        case eng::InputEventType::MOUSE_BUTTON:
            if (event.button_index != eng::MouseButton::LEFT) return;
            if (event.pressed) {
                begin(event.global_position, area);
            } else if (end(area)) {
                receiver.accept_event();
            }
            return;
        case eng::InputEventType::SCREEN_TOUCH:
            if (event.pressed) {
                begin(event.global_position, area);
            } else if (end(area)) {
                receiver.accept_event();
            }
            return;
        case eng::InputEventType::MOUSE_MOTION:
            // Motion without the left button is skipped but does not end the drag; _dragging stays
            // set until a release or the next begin.
            if (!_dragging || (event.button_mask & eng::MOUSE_MASK_LEFT) == 0) return;
            if (update(area, event.global_position, _along(event.relative))) receiver.accept_event();
            return;
        case eng::InputEventType::SCREEN_DRAG:
            if (update(area, event.global_position, _along(event.relative))) receiver.accept_event();
            return;
        default: return;
    }
}

// ---- Drag steps ------------------------------------------------------------------------------------------

void TradingDragScroll::begin(eng::Vec2f position, eng::ScrollContainer* area) {
    _dragging = true;
    _started = false;
    _start_pos = position;
    _last_pos = position;
    _drag_area = eng::WeakRef<eng::ScrollContainer>(area);
}

bool TradingDragScroll::update(eng::ScrollContainer* area, eng::Vec2f position, float step) {
    if (!_dragging) return false;
    // An id of 0 means begin was given no area, and then whichever area is passed may scroll.
    // Otherwise it has to be the one the press began on.
    if (_drag_area.id() != 0 && area && _drag_area.get() != area) return false;
    // An event with practically no relative move falls back on the positions: last 100 and now 112
    // give a step of 12.
    if (std::fabs(step) < 0.01f) step = _along(position) - _along(_last_pos);
    _last_pos = position;
    const eng::Vec2f travel = position - _start_pos;
    if (!_started) {
        const float along = std::fabs(_along(travel));
        // Travel is measured from the press, not per event: 10 along and 12 across is refused, 14
        // along and 12 across starts the drag. Once started, the test is not repeated. The
        // distance covered before is not made up; only the current step scrolls.
        if (along < DRAG_THRESHOLD || along < std::fabs(_across(travel))) return false;
        _started = true;
    }
    if (!area || area->is_queued_for_deletion()) return false;
    // The step is subtracted so that the content follows the pointer: at offset 100 a step of -15
    // leads to 115.
    const int64_t target = area_offset(*area) - eng::round_half_away(step);
    const int64_t offset = eng::clampi(target, 0, max_offset(*area));
    set_area_offset(*area, offset);
    _offset = offset;
    // The user's position now wins: a later capture may take a 0 as real, and a restore pass still
    // queued works from the offset just stored.
    _restore_pending = false;
    if (_options.suppress_taps_on_step) _suppress_taps();
    return true;
}

// The drag state is cleared whatever the result, but the result has to be worked out first because
// it reads that state. A drag pushed against the end of the range counts as scrolled too.
bool TradingDragScroll::end(eng::ScrollContainer* area) {
    const bool scrolled = _dragging && _started && area && !area->is_queued_for_deletion() &&
                          (_drag_area.id() == 0 || _drag_area.get() == area);
    if (scrolled) _suppress_taps();
    _dragging = false;
    _started = false;
    _drag_area.reset();
    return scrolled;
}

void TradingDragScroll::_suppress_taps() {
    // With a window of 250, a call at tick 1000 has taps ignored up to and including tick 1250;
    // each further call moves the end later.
    if (_options.tap_suppress_msec > 0) _ignore_tap_until_msec = eng::Clock::ticks_msec() + _options.tap_suppress_msec;
}

bool TradingDragScroll::should_ignore_tap() const {
    return _ignore_tap_until_msec > 0 && eng::Clock::ticks_msec() <= _ignore_tap_until_msec;
}

}  // namespace lm
