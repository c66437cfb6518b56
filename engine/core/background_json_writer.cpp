/*
 * Writes JSON files on a single worker thread, so that callers only queue a path with a value or
 * with a function that makes one. The queue, the dropped jobs, the busy flag and the outcomes are
 * shared under _mutex, while making the text and writing it run unlocked. A newer submit for a
 * path replaces one still queued, and outcomes pile up until take_outcomes collects them.
 */
#include "engine/core/background_json_writer.h"

#include <exception>
#include <utility>

#include "engine/core/file_system.h"

namespace eng {

// The worker returns only once the queue is empty, so jobs still queued are written before the
// join ends.
BackgroundJsonWriter::~BackgroundJsonWriter() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _work.notify_all();
    if (_thread.joinable()) _thread.join();
}

// Call with _mutex held. A job the worker has already taken is no longer in the queue and still
// gets written. Dropped jobs move to _to_free so that the worker, not the caller, pays for
// destroying large values.
void BackgroundJsonWriter::_drop_queued(const std::string& path) {
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (it->path == path) {
            _to_free.push_back(std::move(*it));
            it = _queue.erase(it);
        } else {
            ++it;
        }
    }
}

void BackgroundJsonWriter::submit(const std::string& path, Json value) { _submit({path, std::move(value), {}}); }

void BackgroundJsonWriter::submit(const std::string& path, std::function<Json()> make) {
    _submit({path, Json(), std::move(make)});
}

void BackgroundJsonWriter::_submit(Job job) {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _drop_queued(job.path);
        _queue.push_back(std::move(job));
    }
    if (!_thread.joinable()) _thread = std::thread([this] { _run(); });
    _work.notify_one();
}

void BackgroundJsonWriter::cancel(const std::string& path) {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _drop_queued(path);
    }
    // Wakes the worker to free what was dropped, even with nothing to write.
    _work.notify_one();
}

void BackgroundJsonWriter::flush() {
    std::unique_lock<std::mutex> lock(_mutex);
    // _busy covers the job that has left the queue but is not yet written.
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

std::vector<BackgroundJsonWriter::Outcome> BackgroundJsonWriter::take_outcomes() {
    const std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Outcome> out;
    out.swap(_outcomes);
    return out;
}

void BackgroundJsonWriter::_run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _work.wait(lock, [this] { return _stopping || !_queue.empty() || !_to_free.empty(); });
        if (!_to_free.empty()) {
            std::vector<Job> jobs;
            jobs.swap(_to_free);
            lock.unlock();
            jobs.clear();
            lock.lock();
            continue;
        }
        if (_queue.empty()) {
            if (_stopping) return;
            continue;
        }
        Job job = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        lock.unlock();

        Outcome outcome{job.path, false, {}};
        try {
            if (job.make) {
                job.value = job.make();
                job.make = nullptr;
            }
            std::string text = JsonReader::dump_compact(job.value);
            // Frees the value before the disk write, so only the text stays in memory.
            job.value = Json();
            outcome.written = FileSystem::atomic_write(job.path, text, &outcome.failure);
        } catch (const std::exception& e) {
            // Out of memory (or a maker's throw) while making the text: the file on disk stays as it was.
            outcome.failure = std::string("Failed to write ") + job.path + ": " + e.what();
        }

        lock.lock();
        _busy = false;
        // Stored before _idle is notified, so take_outcomes after flush finds this result.
        _outcomes.push_back(std::move(outcome));
        if (_queue.empty()) _idle.notify_all();
    }
}

}  // namespace eng
