// Writes JSON files on one background thread, so a frame that saves never waits for serialising or
// for the disk: the owner hands over a value and a path, the writer makes the compact text and replaces
// the file with FileSystem::atomic_write (temporary file, fsync, .bak, rename). Jobs are written in the
// order they were handed over; a newer job for a path drops an older one for that path that has not
// started, so the newest snapshot wins. The owner flushes before it reads or deletes what it hands
// over; the destructor writes what is still queued and joins the thread.
//
// Every member is called from one owning thread. The writer's thread shares only the queue, the
// outcomes and the jobs to free, all under one mutex; a job's value or maker belongs to the writer
// alone once handed over.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/json_reader.h"

namespace eng {

class BackgroundJsonWriter {
public:
    struct Outcome {
        std::string path;
        bool written = false;
        std::string failure;  // atomic_write's reason when not written
    };

    BackgroundJsonWriter() = default;
    ~BackgroundJsonWriter();
    BackgroundJsonWriter(const BackgroundJsonWriter&) = delete;
    BackgroundJsonWriter& operator=(const BackgroundJsonWriter&) = delete;

    // Queues the value for `path`, replacing a queued job of that path that has not started. The
    // thread starts with the first job.
    void submit(const std::string& path, Json value);
    // The same with the value made on the writer's thread: `make` owns what it reads, and a throw
    // leaves the file as it was.
    void submit(const std::string& path, std::function<Json()> make);
    // Drops the queued job of `path`, if it has not started.
    void cancel(const std::string& path);
    // Waits until every job handed over so far is written or has failed.
    void flush();
    // The jobs finished since the last call, in the order they finished.
    std::vector<Outcome> take_outcomes();

private:
    struct Job {
        std::string path;
        Json value;
        std::function<Json()> make;
    };

    void _submit(Job job);
    void _run();
    // Moves the queued job of `path` to the values freed by the thread; under the lock.
    void _drop_queued(const std::string& path);

    std::mutex _mutex;
    std::condition_variable _work;  // a job, a value to free, or the end
    std::condition_variable _idle;  // nothing queued and nothing being written
    std::deque<Job> _queue;
    std::vector<Job> _to_free;  // dropped jobs: large trees and copies, freed off the owner's thread
    std::vector<Outcome> _outcomes;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace eng
