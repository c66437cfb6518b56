/*
 * Shares one job at a time between a fixed set of threads and the caller. run publishes the job
 * under the mutex and wakes the workers; then each participant draws indices from one shared
 * counter until none is left.
 */
#include "engine/ui/worker_pool.h"

namespace eng {

WorkerPool::WorkerPool(int threads) {
    threads = threads < 1 ? 1 : (threads > 64 ? 64 : threads);
    // Starts at 1 because the caller is worker 0: 8 threads means 7 started here.
    for (int i = 1; i < threads; ++i) _threads.emplace_back([this, i] { _work(i); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& t : _threads) t.join();
}

void WorkerPool::run(int parts, const std::function<void(int, int)>& part) {
    if (parts <= 0) return;
    if (_threads.empty() || parts == 1) {
        for (int i = 0; i < parts; ++i) part(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only the address is kept; it stays valid because run waits for the workers before it
        // returns.
        _part = &part;
        _parts = parts;
        _next = 0;
        _error = nullptr;
        ++_generation;
    }
    _wake.notify_all();
    _take_parts(0);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The counter reaching the end only means that the last part was handed out; _busy tells
        // whether it has finished.
        _done.wait(lock, [this] { return _busy == 0 && _next >= _parts; });
        _part = nullptr;
        error = _error;
        _error = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

void WorkerPool::_take_parts(int worker) {
    for (;;) {
        int index;
        const std::function<void(int, int)>* part;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_next >= _parts) return;
            index = _next++;
            part = _part;
        }
        try {
            (*part)(index, worker);
        } catch (...) {
            std::lock_guard<std::mutex> lock(_mutex);
            // Only the first exception is kept for run to rethrow.
            if (!_error) _error = std::current_exception();
            _next = _parts;  // the rest is skipped
        }
    }
}

void WorkerPool::_work(int worker) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || (_generation != seen && _next < _parts); });
            if (_stopping) return;
            seen = _generation;
            // Counted under the same lock as the wake test, so run cannot see zero while this
            // worker is about to draw a part.
            ++_busy;
        }
        _take_parts(worker);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_busy;
        }
        _done.notify_one();
    }
}

}  // namespace eng
