/*
 * Lays its children out over one another in a viewport and shifts them by a pair of whole-pixel
 * offsets. _sort() does the measuring: it decides which bars show and sets the viewport and
 * content size, from which the scroll limits, bar rectangles and clipping follow. Wheel, track
 * clicks and grabber drags all end in set_h_scroll() or set_v_scroll(), which clamp the offset,
 * move the children and emit the signal. Input and drawing therefore rely on the numbers of the
 * last layout.
 */
#include "engine/ui/scroll_container.h"

#include "engine/ui/size_math.h"

#include <cmath>

#include "engine/core/numbers.h"

namespace eng {

namespace {
// Keeps the grabber large enough to hit when the content is very long.
constexpr float MIN_GRABBER = 12.0f;
}

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) { set_clip_contents(true); }

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode mode) {
    _h_mode = mode;
    // The mode decides both whether this axis demands the content's full size and whether a bar
    // takes room, so the minimum size and the layout are both out of date.
    update_minimum_size();
    queue_sort();
}

void ScrollContainer::set_vertical_scroll_mode(ScrollMode mode) {
    _v_mode = mode;
    update_minimum_size();
    queue_sort();
}

int ScrollContainer::h_scroll_max() const {
    // The rounded difference keeps offsets whole: content 250.6 on a page of 100 gives a maximum
    // of 151.
    return std::max(0, static_cast<int>(std::lround(_content_size.x - _viewport.size.x)));
}

int ScrollContainer::v_scroll_max() const {
    return std::max(0, static_cast<int>(std::lround(_content_size.y - _viewport.size.y)));
}

void ScrollContainer::set_h_scroll(int offset) {
    const int v = static_cast<int>(clampi(offset, 0, h_scroll_max()));
    // An offset that clamps to the current one moves nothing and emits nothing, so a listener that
    // sets the same offset again does not loop.
    if (v == _h_scroll) return;
    _h_scroll = v;
    _reposition();
    scrolled.emit();
}

void ScrollContainer::set_v_scroll(int offset) {
    const int v = static_cast<int>(clampi(offset, 0, v_scroll_max()));
    if (v == _v_scroll) return;
    _v_scroll = v;
    _reposition();
    scrolled.emit();
}

Vec2f ScrollContainer::_get_minimum_size() const {
    Vec2f content;
    // Children share one origin instead of being stacked, so the largest minimum on each axis
    // counts, not the sum.
    for (Control* c : _sortable_children()) content = max_each(content, c->combined_minimum_size());
    Vec2f out;
    const float bar = static_cast<float>(get_theme_constant("scrollbar_width"));
    // Only an axis that cannot scroll has to fit its content. With horizontal DISABLED, vertical
    // AUTO, content 200 x 500 and a bar of 8, this gives 200 x 0, and the vertical bar then makes
    // it 208 x 0 before the panel's own minimum is added.
    if (_h_mode == ScrollMode::DISABLED) out.x = content.x;
    if (_v_mode == ScrollMode::DISABLED) out.y = content.y;
    // Room for a bar that always shows, or that will show because the content outgrows the minimum.
    const bool h_bar = _h_mode == ScrollMode::SHOW_ALWAYS || (_h_mode == ScrollMode::AUTO && content.x > out.x);
    const bool v_bar = _v_mode == ScrollMode::SHOW_ALWAYS || (_v_mode == ScrollMode::AUTO && content.y > out.y);
    if (v_bar) out.x += bar;
    if (h_bar) out.y += bar;
    return out + get_theme_stylebox("panel")->minimum_size();
}

void ScrollContainer::_sort() {
    const StyleBoxRef panel = get_theme_stylebox("panel");
    const Rect2f area = panel->content_rect(Rect2f(Vec2f(), size()));
    const float bar = static_cast<float>(get_theme_constant("scrollbar_width"));
    Vec2f content_min;
    const std::vector<Control*> kids = _sortable_children();
    for (Control* c : kids) content_min = max_each(content_min, c->combined_minimum_size());

    // DISABLED and SHOW_NEVER both hide the bar, but SHOW_NEVER still scrolls by wheel and does
    // not force the content's size into the minimum.
    auto shows = [](ScrollMode mode, float content, float room) {
        return mode == ScrollMode::SHOW_ALWAYS || (mode == ScrollMode::AUTO && content > room);
    };
    bool v_bar = shows(_v_mode, content_min.y, area.size.y);
    // In a 100 x 100 area with bars of 10, content of 105 x 95 needs no vertical bar at first,
    // then gets a horizontal one, and the 90 left in height calls for the vertical one too. No
    // further round is needed: the narrower width can only confirm the horizontal bar.
    bool h_bar = shows(_h_mode, content_min.x, area.size.x - (v_bar ? bar : 0.0f));
    // A horizontal bar takes height, which may call for the vertical one after all.
    if (!v_bar && h_bar) v_bar = shows(_v_mode, content_min.y, area.size.y - bar);
    _v_bar = v_bar;
    _h_bar = h_bar;
    _viewport = Rect2f(area.position, Vec2f(std::max(0.0f, area.size.x - (v_bar ? bar : 0.0f)),
                                             std::max(0.0f, area.size.y - (h_bar ? bar : 0.0f))));

    _content_size = Vec2f();
    for (Control* c : kids) {
        const Vec2f m = c->combined_minimum_size();
        Vec2f s = m;
        // An expanding child fills the viewport but never goes below its minimum, so this needs
        // the final _viewport. A child smaller than the page then gives a scroll range of 0.
        if (c->h_size_flags() & SIZE_EXPAND) s.x = std::max(_viewport.size.x, m.x);
        if (c->v_size_flags() & SIZE_EXPAND) s.y = std::max(_viewport.size.y, m.y);
        _content_size = max_each(_content_size, s);
    }
    // Less content or a larger page can leave the old offset past the end: with content shrinking
    // from 500 to 400 on a page of 200, an offset of 300 becomes 200. This path does not emit
    // scrolled.
    _h_scroll = static_cast<int>(clampi(_h_scroll, 0, h_scroll_max()));
    _v_scroll = static_cast<int>(clampi(_v_scroll, 0, v_scroll_max()));
    _reposition();
}

void ScrollContainer::_reposition() {
    const Vec2f origin = _viewport.position - Vec2f(static_cast<float>(_h_scroll), static_cast<float>(_v_scroll));
    for (Control* c : _sortable_children()) {
        const Vec2f m = c->combined_minimum_size();
        Vec2f s = m;
        // The same sizing rule as in _sort(). The two must stay alike, or the scroll range would
        // no longer match the rectangles the children really get.
        if (c->h_size_flags() & SIZE_EXPAND) s.x = std::max(_viewport.size.x, m.x);
        if (c->v_size_flags() & SIZE_EXPAND) s.y = std::max(_viewport.size.y, m.y);
        fit_child_in_rect(*c, Rect2f(origin, s));
    }
    queue_redraw();
}

Rect2f ScrollContainer::_bar_rect(bool vertical) const {
    const float bar = static_cast<float>(get_theme_constant("scrollbar_width"));
    // The bar starts where the viewport ends, in the strip _sort() took off the area. Each bar is
    // as long as the viewport, so with both showing the corner between them stays empty.
    if (vertical) return Rect2f(_viewport.end().x, _viewport.position.y, bar, _viewport.size.y);
    return Rect2f(_viewport.position.x, _viewport.end().y, _viewport.size.x, bar);
}

Rect2f ScrollContainer::_grabber_rect(bool vertical) const {
    const Rect2f track = _bar_rect(vertical);
    const float content = vertical ? _content_size.y : _content_size.x;
    const float page = vertical ? _viewport.size.y : _viewport.size.x;
    const float length = vertical ? track.size.y : track.size.x;
    const int max = vertical ? v_scroll_max() : h_scroll_max();
    // The grabber covers the same share of the track as the page does of the content. For page and
    // track 100 and content 400 it is 25 long, leaving a travel of 75; at offset 150 of 300 it
    // starts at 37.5.
    float grab = content > 0.0f ? length * std::min(1.0f, page / content) : length;
    // The minimum is applied first and the track length last, so on a track shorter than
    // MIN_GRABBER the grabber fills the track instead of sticking out.
    grab = std::min(length, std::max(grab, MIN_GRABBER));
    const float travel = length - grab;
    const float at = max > 0 ? travel * static_cast<float>(vertical ? _v_scroll : _h_scroll) / static_cast<float>(max) : 0.0f;
    if (vertical) return Rect2f(track.position.x, track.position.y + at, track.size.x, grab);
    return Rect2f(track.position.x + at, track.position.y, grab, track.size.y);
}

void ScrollContainer::_draw(Canvas& canvas) {
    const StyleBoxRef panel = get_theme_stylebox("panel");
    if (panel->draws_anything()) canvas.draw_style_box(*panel, Rect2f(Vec2f(), size()));
    for (bool vertical : {false, true}) {
        if (!(vertical ? _v_bar : _h_bar)) continue;
        canvas.draw_style_box(*get_theme_stylebox("scroll"), _bar_rect(vertical));
        const bool active = _drag_axis == (vertical ? 1 : 0);
        canvas.draw_style_box(*get_theme_stylebox(active ? "grabber_highlight" : "grabber"), _grabber_rect(vertical));
    }
}

bool ScrollContainer::_scroll_by(bool vertical, float amount) {
    const int before = vertical ? _v_scroll : _h_scroll;
    const int target = before + static_cast<int>(std::lround(amount));
    if (vertical) {
        set_v_scroll(target);
    } else {
        set_h_scroll(target);
    }
    // Compares the offset after clamping, so a step against the end of the range answers false.
    return (vertical ? _v_scroll : _h_scroll) != before;
}

void ScrollContainer::_gui_input(const InputEvent& event) {
    if (event.type == InputEventType::MOUSE_BUTTON && event.is_wheel()) {
        if (!event.pressed) return;
        const bool h_enabled = _h_mode != ScrollMode::DISABLED;
        const bool v_enabled = _v_mode != ScrollMode::DISABLED;
        // Without a vertical range the wheel scrolls sideways.
        const bool v_idle = !v_enabled || v_scroll_max() == 0;
        // One wheel step is an eighth of the page, scaled by the event's factor: 50 pixels on a
        // page of 400 at factor 1.
        const float v_step = _viewport.size.y / 8.0f * event.factor;
        const float h_step = _viewport.size.x / 8.0f * event.factor;
        bool moved = false;
        switch (event.button_index) {
            case MouseButton::WHEEL_UP:
                // Shift with horizontal scrolling disabled falls through to the vertical branch,
                // so the wheel still works.
                if (h_enabled && (event.shift || v_idle)) {
                    moved = _scroll_by(false, -h_step);
                } else if (v_enabled) {
                    moved = _scroll_by(true, -v_step);
                }
                break;
            case MouseButton::WHEEL_DOWN:
                if (h_enabled && (event.shift || v_idle)) {
                    moved = _scroll_by(false, h_step);
                } else if (v_enabled) {
                    moved = _scroll_by(true, v_step);
                }
                break;
            case MouseButton::WHEEL_LEFT:
                if (h_enabled) moved = _scroll_by(false, -h_step);
                break;
            case MouseButton::WHEEL_RIGHT:
                if (h_enabled) moved = _scroll_by(false, h_step);
                break;
            default: break;
        }
        // A wheel step that moved nothing stays unaccepted, for instance when the content is
        // already at its end.
        if (moved) accept_event();
        return;
    }
    if (event.is_primary_press()) {
        for (bool vertical : {true, false}) {
            if (!(vertical ? _v_bar : _h_bar) || !_bar_rect(vertical).has_point(event.position)) continue;
            const Rect2f grab = _grabber_rect(vertical);
            const float along = vertical ? event.position.y : event.position.x;
            if (grab.has_point(event.position)) {
                _drag_axis = vertical ? 1 : 0;
                _drag_from = along;
                // The drag is measured from the pointer and offset at the press, not from event to
                // event, so rounding to whole pixels does not add up along the way.
                _drag_start_offset = vertical ? _v_scroll : _h_scroll;
            } else {
                // A click on the track moves one page toward the pointer.
                const float page = vertical ? _viewport.size.y : _viewport.size.x;
                const float grab_start = vertical ? grab.position.y : grab.position.x;
                _scroll_by(vertical, along < grab_start ? -page : page);
            }
            queue_redraw();
            accept_event();
            return;
        }
        return;
    }
    if (_drag_axis >= 0 && (event.type == InputEventType::MOUSE_MOTION || event.type == InputEventType::SCREEN_DRAG)) {
        const bool vertical = _drag_axis == 1;
        const Rect2f track = _bar_rect(vertical);
        const Rect2f grab = _grabber_rect(vertical);
        const float travel = vertical ? track.size.y - grab.size.y : track.size.x - grab.size.x;
        const int max = vertical ? v_scroll_max() : h_scroll_max();
        const float along = vertical ? event.position.y : event.position.x;
        // When the grabber fills its track there is no travel to divide by. Otherwise pointer
        // distance is stretched to content distance: with travel 75 and a maximum of 300, moving
        // 10 pixels scrolls 40. Overshoot is clamped by the setter.
        if (travel > 0.0f) {
            const float offset = static_cast<float>(_drag_start_offset) + (along - _drag_from) * static_cast<float>(max) / travel;
            if (vertical) {
                set_v_scroll(static_cast<int>(std::lround(offset)));
            } else {
                set_h_scroll(static_cast<int>(std::lround(offset)));
            }
        }
        accept_event();
        return;
    }
    // The release ends the drag wherever the pointer is, and the redraw takes the highlight off
    // the grabber.
    if (_drag_axis >= 0 && event.is_primary_release()) {
        _drag_axis = -1;
        queue_redraw();
        accept_event();
    }
}

}  // namespace eng
