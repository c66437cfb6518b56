// A per-frame time budget for long work inside a Task: measures time since its clock started (through
// eng::Clock, so tests drive it with ManualClock) and yields one frame once the budget is spent.
#pragma once

#include <coroutine>
#include <cstdint>

#include "engine/core/scheduler.h"

namespace eng {

class FrameBudget {
public:
    static constexpr int64_t DEFAULT_MSEC = 8;

    // The clock starts now. A budget of 0 or less is never spent.
    explicit FrameBudget(int64_t budget_msec = DEFAULT_MSEC, Scheduler& scheduler = Scheduler::main());

    int64_t budget_msec() const { return _budget_msec; }
    int64_t start_usec() const { return _start_usec; }
    int64_t elapsed_usec() const;
    bool spent() const;  // budget > 0 and at least budget × 1000 µs since the clock started
    void restart();

    // Awaitable: when the budget is spent, waits for the next frame (not at all while no loop runs) and
    // restarts the clock; otherwise continues at once.
    class Yield {
    public:
        Yield(FrameBudget& budget, bool wait) : _budget(&budget), _frame(budget._scheduler->next_frame()), _wait(wait) {}
        bool await_ready() const noexcept { return !_wait || _frame.await_ready(); }
        template <class P>
        void await_suspend(std::coroutine_handle<P> handle) {
            _frame.await_suspend(handle);
        }
        void await_resume() {
            if (_wait) _budget->restart();
        }

    private:
        FrameBudget* _budget;
        Scheduler::NextFrame _frame;
        bool _wait;
    };
    Yield yield_if_spent() { return Yield(*this, spent()); }
    // Always waits one frame (at once while no loop runs), then restarts the clock.
    Yield next_frame() { return Yield(*this, true); }

private:
    int64_t _budget_msec;
    int64_t _start_usec;
    Scheduler* _scheduler;
};

}  // namespace eng
