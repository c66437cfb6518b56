// The main loop's own steps: per-frame process callbacks, coroutine resumes, deferred calls and the deletion
// queue, run in that order by run_frame(), which the frame loop calls between input and layout.
// Game code reaches the process-wide instance through Scheduler::main(); tests may make their own.
// Game thread only.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"

namespace eng {

class Scheduler {
public:
    // Awaitable returned by next_frame(). Only Task coroutines can await it.
    class NextFrame {
    public:
        explicit NextFrame(Scheduler& scheduler) : _scheduler(&scheduler) {}
        bool await_ready() const noexcept { return !_scheduler->loop_running(); }
        template <class P>
            requires std::derived_from<P, task_detail::PromiseBase>
        void await_suspend(std::coroutine_handle<P> handle) {
            _scheduler->_add_waiter(handle, handle.promise().life_token());
        }
        void await_resume() const noexcept {}

    private:
        Scheduler* _scheduler;
    };

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The instance the engine's frame loop drives; never destroyed.
    static Scheduler& main();

    // Loop state. While no loop runs, next_frame() and budget yields return at once. Set by the frame loop.
    void set_loop_running(bool running) { _loop_running = running; }
    bool loop_running() const { return _loop_running; }
    uint64_t frame_count() const { return _frame; }
    // A frame is running (its callbacks, resumes and deferred calls); false between frames, where input
    // is read for the frame that comes next.
    bool in_frame() const { return _in_frame; }

    // One frame: process callbacks (with the frame's delta in seconds), then resumes of the coroutines
    // waiting for a frame, then deferred calls, then deletions. A nested call is refused.
    void run_frame(double delta_sec);

    // Per-frame process callbacks, called first in every frame in connection order.
    Signal<double>& process_callbacks() { return _process; }

    // Deferred calls run at the end of the frame in FIFO order. A call queued while the queue is being
    // flushed runs in the same flush, after the calls queued before it. A call bound to a target is
    // skipped when the target is freed before the flush.
    void call_deferred(std::function<void()> call);
    void call_deferred(const Object& target, std::function<void()> call);
    size_t deferred_count() const { return _deferred.size(); }

    // Deletion queue: records the id; the flush frees (Object::free_object) what is still alive then.
    // Only heap objects (or those whose free_object knows their owner) may be queued.
    void queue_free(ObjectId id);
    bool is_queued_for_deletion(ObjectId id) const { return _queued_ids.count(id) != 0; }

    // Suspends the awaiting task until the next frame's resume step. A task suspending during frame N
    // (in any of its steps) resumes in frame N + 1, so waiting tasks resume once per frame. Between
    // frames (input handling) a wait resumes in the coming frame.
    NextFrame next_frame() { return NextFrame(*this); }
    size_t waiting_count() const { return _waiters.size(); }

    // Keeps a task alive until it finishes; finished ones are released after each resume step.
    void spawn(Task<void> task);
    size_t spawned_count() const { return _spawned.size(); }

    // Drops everything queued or waiting and stops the loop; for tests that use main().
    void reset_for_tests();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::weak_ptr<void> life;
        uint64_t frame = 0;
    };
    struct DeferredCall {
        ObjectId target = 0;
        std::function<void()> call;
    };

    void _add_waiter(std::coroutine_handle<> handle, std::weak_ptr<void> life);
    void _resume_waiters();
    void _flush_deferred();
    void _flush_deletions();

    Signal<double> _process;
    std::vector<Waiter> _waiters;
    std::deque<DeferredCall> _deferred;
    std::vector<ObjectId> _delete_queue;
    std::unordered_set<ObjectId> _queued_ids;
    std::vector<Task<void>> _spawned;
    uint64_t _frame = 0;
    bool _loop_running = false;
    bool _in_frame = false;
};

}  // namespace eng
