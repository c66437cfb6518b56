#include "engine/ui/scene_tree_timer.h"

namespace eng {

bool SceneTreeTimer::advance(double delta) {
    if (_done) return false;
    _time_left -= delta;
    // Frame deltas add up in floating point; a nanosecond short counts as run out.
    if (_time_left > 1e-9) return true;
    _time_left = 0.0;
    _done = true;
    timeout.emit();
    return false;
}

}  // namespace eng
