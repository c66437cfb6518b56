/*
 * Every change of value passes through _set(), which corrects the number, stores it if it differs,
 * runs the subclass hook and then emits. Changing a limit, step or page calls _range_changed()
 * first and then revalidates the current value, so listeners hear of it only if it moved.
 */
#include "engine/ui/range.h"

#include <cmath>

#include "engine/core/numbers.h"

namespace eng {

// Snapping comes before clamping, so a maximum off the grid stays reachable: with range 0 to 10
// and step 3, 11 snaps to 12 and is held to 10. The minimum is applied last and wins when the page
// exceeds the span.
double Range::_validated(double v) const {
    if (!std::isfinite(v)) v = _min;
    if (_step > 0.0) v = std::round((v - _min) / _step) * _step + _min;
    const double top = _max - _page;
    if (v > top) v = top;
    if (v < _min) v = _min;
    return v;
}

void Range::_set(double v, bool emit) {
    const double next = _validated(v);
    if (next == _value) return;
    _value = next;
    // The hook may destroy this object, so it is checked before the signal is touched.
    WeakRef<Range> self(this);
    _value_changed();
    if (emit && self) value_changed.emit(_value);
}

void Range::set_value(double v) { _set(v, true); }
void Range::set_value_no_signal(double v) { _set(v, false); }

void Range::set_min(double v) {
    _min = v;
    if (_max < _min) _max = _min;
    _range_changed();
    _set(_value, true);
    queue_redraw();
}

void Range::set_max(double v) {
    _max = v;
    if (_min > _max) _min = _max;
    _range_changed();
    _set(_value, true);
    queue_redraw();
}

void Range::set_step(double v) {
    _step = v > 0.0 ? v : 0.0;
    _range_changed();
    _set(_value, true);
}

void Range::set_page(double v) {
    _page = v > 0.0 ? v : 0.0;
    _range_changed();
    _set(_value, true);
    queue_redraw();
}

double Range::as_ratio() const {
    const double span = _max - _min;
    // An empty span would divide by zero.
    if (span <= 0.0) return 0.0;
    return clampf((_value - _min) / span, 0.0, 1.0);
}

void Range::set_as_ratio(double ratio) { set_value(_min + (_max - _min) * clampf(ratio, 0.0, 1.0)); }

}  // namespace eng
