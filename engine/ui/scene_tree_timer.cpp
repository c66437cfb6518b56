#include "engine/ui/scene_tree_timer.h"

namespace eng {

bool SceneTreeTimer::advance(double delta) {
    if (_done) return false;
    _time_left -= delta;
    if (_time_left > 0.0) return true;
    _time_left = 0.0;
    _done = true;
    timeout.emit();
    return false;
}

}  // namespace eng
