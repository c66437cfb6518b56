/*
 * Checks a writer that takes path and value jobs from the test thread and puts them on disk from a
 * thread of its own. Most of the tests submit jobs, call flush to wait for them, then read both
 * the outcomes and the files. Where the queue itself is under test, a gate stalls the writer
 * inside one write so that later jobs are certain to pile up behind it. The gate works through
 * FileSystem's single write hook, so it must be closed down only after the writer has gone idle.
 */
#include "engine/core/background_json_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/file_system.h"
#include "support/test_support.h"

namespace {

using eng::BackgroundJsonWriter;
using eng::FileSystem;
using eng::Json;

// Holds the writer inside its first write until released, so the test can queue behind it.
class WriteGate {
public:
    // The hook runs on the writer's thread and answers true, so no write fails; it only waits at
    // the "open" step. Once open() has been called the wait condition stays true, and later writes
    // pass straight through.
    WriteGate() {
        FileSystem::set_write_fault_for_tests([this](const std::string& step) {
            if (step != "open") return true;
            std::unique_lock<std::mutex> lock(_mutex);
            _entered = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
            return true;
        });
    }
    // The hook captures this, so it must be gone before the members are. The tests flush the
    // writer before the gate leaves scope, so no write is still waiting inside it.
    ~WriteGate() { FileSystem::set_write_fault_for_tests(nullptr); }
    void wait_until_entered() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _entered; });
    }
    void open() {
        const std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _entered = false;
    bool _open = false;
};

// Returns the paths in the order their jobs finished and fails the test for a job that was not
// written. Taking the outcomes also empties the writer's list, so each call sees only the jobs
// since the last one.
std::vector<std::string> finished_paths(BackgroundJsonWriter& writer) {
    std::vector<std::string> out;
    for (const auto& outcome : writer.take_outcomes()) {
        EXPECT_TRUE(outcome.written) << outcome.failure;
        out.push_back(outcome.path);
    }
    return out;
}

TEST(BackgroundJsonWriter, JobsAreWrittenInOrderAndTheNewestOfAPathWins) {
    testing_support::TempDir dir;
    const std::string x = dir.file("x.save"), a = dir.file("a.save"), b = dir.file("b.save");
    BackgroundJsonWriter writer;
    {
        WriteGate gate;
        writer.submit(x, Json{{"n", 0}});
        gate.wait_until_entered();  // x is being written; the rest queue behind it
        writer.submit(a, Json{{"n", 1}});
        writer.submit(b, Json{{"n", 2}});
        writer.submit(a, Json{{"n", 3}});
        writer.submit(a, Json{{"n", 4}});
        gate.open();
        writer.flush();
    }
    // A new job for a queued path drops the old one and goes to the back. The queue runs a1; a1,
    // b2; b2, a3; b2, a4, so b is written before a, and five submits leave three outcomes.
    EXPECT_EQ(finished_paths(writer), (std::vector<std::string>{x, b, a}));
    EXPECT_EQ(FileSystem::read_file(a).value_or(""), "{\"n\":4}");
    EXPECT_EQ(FileSystem::read_file(b).value_or(""), "{\"n\":2}");
    // A second write of a would have kept the first one as a backup.
    EXPECT_FALSE(FileSystem::exists(a + ".bak"));  // the dropped snapshots never reached the disk

    // A cancelled job never runs; one already written stays.
    {
        WriteGate gate;
        writer.submit(x, Json{{"n", 5}});
        gate.wait_until_entered();
        writer.submit(b, Json{{"n", 6}});
        // The cancelled job leaves no outcome either, so only x is reported below, and b keeps the
        // 2 from the first round.
        writer.cancel(b);
        gate.open();
        writer.flush();
    }
    EXPECT_EQ(finished_paths(writer), (std::vector<std::string>{x}));
    EXPECT_EQ(FileSystem::read_file(b).value_or(""), "{\"n\":2}");
}

// A value handed over as a maker is made on the writer's thread; a dropped maker never runs, and one
// that throws fails its job and leaves the file as it was.
TEST(BackgroundJsonWriter, MakersRunOnTheWriterThreadAndAThrowLeavesTheFile) {
    testing_support::TempDir dir;
    const std::string x = dir.file("x.save"), a = dir.file("a.save");
    // Declared after dir, so the writer has ended before the folder object is destroyed.
    BackgroundJsonWriter writer;
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<int> made{0};
    // Both values are changed on the writer's thread and read on this one, hence the atomics. The
    // flag starts true and a single maker call on the test's thread turns it false for good.
    std::atomic<bool> off_owner{true};
    auto maker = [&](int n) {
        // n is captured by value because the inner lambda outlives the call to maker; the counters
        // are captured by reference and outlive the writer's work.
        return [&, n] {
            ++made;
            if (std::this_thread::get_id() == owner) off_owner = false;
            return Json{{"n", n}};
        };
    };
    {
        WriteGate gate;
        writer.submit(x, maker(0));
        gate.wait_until_entered();
        writer.submit(a, maker(1));
        writer.submit(a, maker(2));
        gate.open();
        writer.flush();
    }
    EXPECT_EQ(finished_paths(writer), (std::vector<std::string>{x, a}));
    // maker(0) for x and maker(2) for a; maker(1) was replaced while still queued.
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(off_owner);
    EXPECT_EQ(FileSystem::read_file(a).value_or(""), "{\"n\":2}");

    // The return type has to be spelled out: a body that only throws would otherwise be deduced as
    // returning void.
    writer.submit(a, std::function<Json()>([]() -> Json { throw std::runtime_error("no memory"); }));
    writer.flush();
    const auto outcomes = writer.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].written);
    EXPECT_EQ(outcomes[0].failure, "Failed to write " + a + ": no memory");
    EXPECT_EQ(FileSystem::read_file(a).value_or(""), "{\"n\":2}");
}

TEST(BackgroundJsonWriter, FailedWriteComesBackWithItsReasonAndLeavesTheFile) {
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    // A regular file named plain stands where the job needs a folder, so the write fails before
    // any file is opened.
    dir.write("plain", "");
    BackgroundJsonWriter writer;
    writer.submit(dir.file("plain/run.save"), Json{{"day", 2}});
    writer.flush();
    const auto outcomes = writer.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].written);
    EXPECT_EQ(outcomes[0].failure, "Cannot create folder " + dir.file("plain"));
    EXPECT_TRUE(log.contains("[FileSystem] Cannot create folder " + dir.file("plain")));
    // The failure is handed out once; a second take finds nothing.
    EXPECT_TRUE(writer.take_outcomes().empty());
}

TEST(BackgroundJsonWriter, EndingTheWriterWritesWhatIsQueued) {
    testing_support::TempDir dir;
    {
        BackgroundJsonWriter writer;
        // Twenty jobs share four paths, and no flush is called: the destructor at the end of the
        // block has to finish the queue.
        for (int i = 0; i < 20; ++i) writer.submit(dir.file("f" + std::to_string(i % 4)), Json{{"i", i}});
    }
    // The last i for file k is 16 + k, for example 1, 5, 9, 13, 17 for f1, so 17 must be what
    // remains.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FileSystem::read_file(dir.file("f" + std::to_string(k))).value_or(""),
                                          "{\"i\":" + std::to_string(16 + k) + "}");
    BackgroundJsonWriter unused;  // never started: nothing to join
    unused.flush();
}

}  // namespace
