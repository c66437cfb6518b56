#include "engine/core/scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/object_db.h"

namespace eng {

Scheduler::~Scheduler() {
    // Tasks first: their locals may still queue work here while they are destroyed.
    std::vector<Task<void>> spawned = std::move(_spawned);
    spawned.clear();
}

Scheduler& Scheduler::main() {
    static Scheduler* instance = new Scheduler;
    return *instance;
}

void Scheduler::run_frame(double delta_sec) {
    if (_in_frame) {
        Log::warning("[Scheduler] run_frame called from inside a frame; ignored");
        return;
    }
    _in_frame = true;
    ++_frame;
    _process.emit(delta_sec);
    _resume_waiters();
    _flush_deferred();
    _flush_deletions();
    _in_frame = false;
}

void Scheduler::call_deferred(std::function<void()> call) {
    if (call) _deferred.push_back({0, std::move(call)});
}

void Scheduler::call_deferred(const Object& target, std::function<void()> call) {
    if (call) _deferred.push_back({target.object_id(), std::move(call)});
}

void Scheduler::queue_free(ObjectId id) {
    if (!ObjectDB::is_alive(id)) return;
    if (_queued_ids.insert(id).second) _delete_queue.push_back(id);
}

void Scheduler::spawn(Task<void> task) {
    if (task.valid() && !task.done()) _spawned.push_back(std::move(task));
}

void Scheduler::reset_for_tests() {
    std::vector<Task<void>> spawned = std::move(_spawned);
    spawned.clear();
    _spawned.clear();
    _waiters.clear();
    _deferred.clear();
    _delete_queue.clear();
    _queued_ids.clear();
    _process.disconnect_all();
    _loop_running = false;
    _frame = 0;
}

void Scheduler::_add_waiter(std::coroutine_handle<> handle, std::weak_ptr<void> life) {
    _waiters.push_back({handle, std::move(life), _frame});
}

void Scheduler::_resume_waiters() {
    std::vector<Waiter> batch = std::move(_waiters);
    _waiters.clear();
    std::vector<Waiter> later;
    for (Waiter& w : batch) {
        if (w.frame >= _frame) {
            later.push_back(std::move(w));  // suspended during this frame: its turn is the next one
            continue;
        }
        // A task cancelled since it suspended has an expired token and is skipped.
        if (w.life.expired()) continue;
        w.handle.resume();
    }
    // Waits added while resuming come after the older ones kept for the next frame.
    later.insert(later.end(), std::make_move_iterator(_waiters.begin()), std::make_move_iterator(_waiters.end()));
    _waiters = std::move(later);
    std::erase_if(_spawned, [](const Task<void>& t) { return t.done(); });
}

void Scheduler::_flush_deferred() {
    while (!_deferred.empty()) {
        DeferredCall next = std::move(_deferred.front());
        _deferred.pop_front();
        if (next.target != 0 && !ObjectDB::is_alive(next.target)) continue;
        next.call();
    }
}

void Scheduler::_flush_deletions() {
    // Destructors may queue more deletions; they are freed in this same flush.
    while (!_delete_queue.empty()) {
        std::vector<ObjectId> batch = std::move(_delete_queue);
        _delete_queue.clear();
        for (ObjectId id : batch) {
            _queued_ids.erase(id);
            // Already gone when an earlier deletion took it along (a parent freeing its children).
            if (Object* object = ObjectDB::get(id)) object->free_object();
        }
    }
}

}  // namespace eng
