#include "engine/core/frame_budget.h"

#include <limits>

#include "engine/core/clock.h"

namespace eng {

FrameBudget::FrameBudget(int64_t budget_msec, Scheduler& scheduler)
    : _budget_msec(budget_msec), _start_usec(Clock::ticks_usec()), _scheduler(&scheduler) {}

int64_t FrameBudget::elapsed_usec() const { return Clock::ticks_usec() - _start_usec; }

bool FrameBudget::spent() const {
    if (_budget_msec <= 0) return false;
    // A budget too large to express in microseconds is never spent.
    if (_budget_msec > std::numeric_limits<int64_t>::max() / 1000) return false;
    return elapsed_usec() >= _budget_msec * 1000;
}

void FrameBudget::restart() { _start_usec = Clock::ticks_usec(); }

}  // namespace eng
