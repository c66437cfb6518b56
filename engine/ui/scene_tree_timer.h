// A one-shot timer of the scene tree: counts down in the process step and emits timeout once.
#pragma once

#include "engine/core/signal.h"

namespace eng {

class SceneTreeTimer {
public:
    explicit SceneTreeTimer(double seconds) : _time_left(seconds > 0.0 ? seconds : 0.0) {}

    double time_left() const { return _time_left; }
    bool is_done() const { return _done; }
    // Stops the timer without emitting timeout; it counts as done.
    void cancel() { _done = true; }

    Signal<> timeout;

    // Advances by delta seconds; emits timeout when it runs out. Answers true while still counting.
    bool advance(double delta);

private:
    double _time_left;
    bool _done = false;
};

}  // namespace eng
