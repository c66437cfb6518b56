// A few threads that share out the parts of one job and return when every part is done. The material
// evaluator shades rows on it; nothing else of the game runs on these threads, and nothing outlives run().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
public:
    // `threads` counts the calling thread too: 1 runs everything on the caller. Held to 1..64.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int thread_count() const { return static_cast<int>(_threads.size()) + 1; }

    // Calls part(index, worker) once for every index in 0..parts-1, spread over the threads, and returns
    // when all have returned. `worker` (0 for the caller, up to thread_count() - 1) is never shared by two
    // parts at once, so it can pick per-thread scratch. An exception from a part is thrown here after the
    // join. One run at a time.
    void run(int parts, const std::function<void(int index, int worker)>& part);

private:
    void _work(int worker);
    void _take_parts(int worker);

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    const std::function<void(int, int)>* _part = nullptr;
    int _parts = 0;
    int _next = 0;
    int _busy = 0;  // workers inside the current run
    uint64_t _generation = 0;
    bool _stopping = false;
    std::exception_ptr _error;
};

}  // namespace eng
